// The platform's part of a program's start, before the program's entry.
#pragma once

// Gives back the memory DOS gave beyond the program, so that memory blocks
// and EXEC find some; keeps the command tail; sets a disk transfer area of
// the data segment.
void dos_start();

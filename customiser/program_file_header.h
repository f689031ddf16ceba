// The header of the program file, as the host's linker writes it: it tells
// where the file's segments and section table lie, and so how long a whole
// TORV.EXE must be. A copy cut short past the settings block still carries
// the block, but no longer everything its header names.
#pragma once

// True when the file has a well-formed header of the host's program format
// and is long enough to hold every segment and table the header names.
bool is_whole_program_file(const char* path);

// The header of the program file, as the linker writes it: it tells how
// long a whole TORV.EXE must be. TORV.EXE comes in two forms, the host's
// and the DOS program (an MZ header and the load image it counts); either
// TORVSET patches either. A copy cut short past the settings block still
// carries the block, but no longer everything its header names.
#pragma once

// True when the file has a well-formed header of either program format and
// is long enough to hold everything the header names.
bool is_whole_program_file(const char* path);

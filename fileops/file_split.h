// Cutting the file under the cursor into numbered pieces NAME.000 to
// NAME.099 in a directory the user names, after every N lines or every N
// kilobytes.
#pragma once

#include <cstdint>

#include "panel/paths.h"

constexpr int split_piece_count = 100;

// Gives the last component of path the extension "0" and the two digits of
// n (0 to 99): an extension it has is replaced, otherwise one is appended.
// A name that would not fit size leaves path as it was and sets error_code
// to "Drive or Name Error".
void make_piece_name(char* path, int n, int size = full_path_size);
// 255 when none of the 100 piece names of path exists, else "Split File
// Error"; afterwards path holds the name with the extension 099. A path
// too long for a piece name gives "Drive or Name Error".
int check_piece_names(char* path);
// The piece loop: source_name (relative to DOS's current directory) cut
// into pieces named after piece_path (the destination, a backslash, the
// source's name part), count lines (by_size 0) or count bytes (by_size 1)
// each. count is never 0. Failures go into error_code; pieces written
// before one stay.
void split_file(const char* source_name, char* piece_path, uint32_t count, int by_size);

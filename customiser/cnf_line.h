// TORV.CNF line by line: the parts of lines a 128-byte line buffer reads,
// and a data line split into its fields.
#pragma once

#include <cstdio>

constexpr int cnf_line_size = 128;  // at most 127 characters and a NUL
// A 127-character line of nothing but commas has 127 fields.
constexpr int cnf_max_fields = cnf_line_size - 1;

// The next part of a line: at most 127 characters, up to and without its
// line end (LF, or CR LF as DOS text mode reads it). A longer line comes in
// several parts. False at the end of the file (1Ah ends it too, as in DOS
// text mode) or on a read error.
bool read_cnf_line(std::FILE* stream, char (&line)[cnf_line_size]);

// A comment line starts with ";"; an empty line holds nothing.
bool is_cnf_data_line(const char* line);

// Cuts a data line at its first ";" and splits it at "," in place, fields
// taken as they stand; a comma at the very end opens no further field. The
// second byte of a Shift-JIS character is never a separator. Returns the
// number of fields.
int split_cnf_fields(char* line, char* (&fields)[cnf_max_fields]);

// Asking for a destination drive and path, and checking the output file of
// a join or a split against the panel and the disk.
#pragma once

// The drive tested, text made the absolute full directory text; 1, or -1
// with error_code set. text holds 80 bytes.
int qualify_path(char* text);
// The typed drive and path, qualified in input_line; -1 after Esc or a
// failure (error_code set for a failure).
int ask_path(const char* prompt);
// ask_path, then "title word path  OK (y/n) ? Y"; 1 yes, 0 otherwise.
int ask_destination(const char* prompt, const char* title, const char* word);

// What check_output_path finds at a qualified output path.
namespace output_path {
constexpr int new_file = 1;
constexpr int directory = 2;
constexpr int plain_file = 3;
}  // namespace output_path
// new_file, directory or plain_file; or a message code: 13 a marked file of
// the panel or no such directory, 14 an abnormal attribute, 15 too little
// room for the marked files. Sets no error_code of its own.
int check_output_path(const char* path);

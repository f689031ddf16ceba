// What the user is asked when a file of the same name is in the way.
#pragma once

// 0 to 3 (the copy_rule of the line chosen), or -1 after Esc with error_code
// "User Break".
int ask_copy_condition(const char* name);
// 1 with the accepted name in new_name_out (13 bytes), or -1 with
// error_code set.
int ask_new_copy_name(const char* name, const char* dest_dir, char* new_name_out);
// 1 when name (length as the line editor returned it) may be a new file
// name in dir; mode -1 tests the 8.3 form alone. A name accepted otherwise
// now exists as an empty file.
int accept_new_name(int length, const char* dir, const char* name, int mode);

// One file of a copy command: the same-name rules, the free-space check and
// the engine call, shared by the marked-file, single-file and tree copies.
#pragma once

#include <cstdint>

#include "platform/dos.h"

// The rule for files whose name exists in the destination; -1 at the start
// of every copy command, then kept for all its files.
namespace copy_rule {
constexpr int16_t not_chosen = -1;
constexpr int16_t newer = 0;
constexpr int16_t rename = 1;
constexpr int16_t overwrite = 2;
constexpr int16_t does_not = 3;
constexpr int16_t typed_existing = 8;  // the single file over a typed file name
constexpr int16_t typed_new = 16;      // the single file to a typed new name
}  // namespace copy_rule
extern int16_t copy_condition;
// Set by same_name_check: the existing target is read-only, hidden or
// system.
extern uint16_t target_attr_abnormal;

// What same_name_check finds.
namespace conflict {
constexpr int in_the_way = -1;  // a directory stands there (error_code 13)
constexpr int none = 0;
constexpr int not_newer = 5;
constexpr int newer = 9;
}  // namespace conflict

// The per-file paths; the tree copy's source directory.
constexpr int file_path_size = 78;
constexpr int source_dir_size = 70;

void copy_one_file(const char* source_dir, const char* dest_dir, const char* name, int entry_index,
                   int variant);
// The tree walk's record of the file it hands to copy_one_file next, found
// a moment ago: the same-name and free-space checks take the source's
// size, date and time from it instead of searching for the source again.
// nullptr when the file comes from anywhere else.
void use_walked_source(const dos_find_record* record);
int same_name_check(const char* source_dir, const char* dest_dir, const char* name);
void check_free_space(const char* source_path_dir, const char* name, const char* dest_dir, int conflict);

// Sorting the entry table by name, extension or time stamp. Drive entries,
// the volume label, "." and ".." always come first; files and directories
// then follow as two groups in the order of "Sort Dir Last".
#pragma once

#include <cstdint>

#include "panel/file_entries.h"

namespace sort_by {
constexpr uint16_t name = 0;
constexpr uint16_t extension = 1;
constexpr uint16_t time_stamp = 2;
constexpr uint16_t none = 3;  // the directory's own order
}  // namespace sort_by

// Owned here; lives for the run and applies to every later re-read.
extern uint16_t sort_key;

// Entries 0 to entry_count - 1 in place, marks travelling with their
// records; the cursor index stays.
void sort_entries(int key);
void sort_menu();

// Above 0 when a belongs after b.
int compare_by_name(const file_entry& a, const file_entry& b);
int compare_by_ext(const file_entry& a, const file_entry& b);
int compare_by_time(const file_entry& a, const file_entry& b);
// a is a drive, the label, ".", ".." or a directory of sort class class_a.
int compare_special(const file_entry& a, const file_entry& b, uint8_t class_a, int key);

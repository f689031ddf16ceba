// Sorting the entry table by name, extension or time stamp. Owns sort_key;
// reorders the entry table's file entries.
#pragma once

#include <cstdint>

// 0 name, 1 extension, 2 time stamp, 3 no sorting.
extern uint16_t sort_key;

void sort_entries(int key);
void sort_menu();

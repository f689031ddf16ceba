// A walk through a directory tree, one level at a time: each level keeps
// its own find record and steps it with find_file and find_next_file, so
// that the searches of a subdirectory walked in between leave the level's
// place. The tree's size and the tree copy walk with it.
#pragma once

#include <cstdint>

#include "panel/find_file.h"

// What a walk does with an entry: walks into a subdirectory (not "." or
// ".."), takes a file (neither a directory nor the volume label), or
// passes it by.
enum class walk_entry : uint8_t { subdirectory, file, pass };

inline walk_entry walk_entry_of(const dos_find_record& entry) {
    if ((entry.attr & dos_attr::directory) != 0)
        return entry.name[0] != '.' ? walk_entry::subdirectory : walk_entry::pass;
    return (entry.attr & dos_attr::volume_label) == 0 ? walk_entry::file : walk_entry::pass;
}

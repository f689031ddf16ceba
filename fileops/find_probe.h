// DOS's find calls on a record of the caller's, every kind of entry
// (attribute FFh), with the disk transfer area put back afterwards: a
// search of the level above, or of the panel, goes on undisturbed.
#pragma once

#include "platform/dos.h"

// Find first on pattern, or find next on the record when pattern is
// nullptr; true when an entry was found.
bool find_probe(dos_find_record& record, const char* pattern);

// What stands at path, as path_kind counts it (0 nothing, 1 a directory or
// a drive root, 3 a file), asked with 4300h instead of a search: a tree
// copy probes between finding a directory and making its copy, and a
// search there would make the host forget which directory was found, and
// with it the host name the copy keeps.
int kind_at(const char* path);

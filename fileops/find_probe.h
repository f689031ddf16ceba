// DOS's find calls on a record of the caller's, every kind of entry
// (attribute FFh), with the disk transfer area put back afterwards: a
// search of the level above, or of the panel, goes on undisturbed.
#pragma once

#include "platform/dos.h"

// Find first on pattern, or find next on the record when pattern is
// nullptr; true when an entry was found.
bool find_probe(dos_find_record& record, const char* pattern);

// One look at a directory entry by name, for the commands that need a
// file's stamp or whether a name is taken.
#pragma once

#include "platform/dos.h"

// DOS find first on path with attr (every attribute unless told), into the
// caller's record; the disk transfer area is put back afterwards. True when
// found.
bool find_file(const char* path, dos_find_record& record, uint8_t attr = dos_attr::any);
// DOS find next on the caller's record, the disk transfer area put back
// in the same way: a walk whose record is its own goes on undisturbed by
// the searches made in between. True when found.
bool find_next_file(dos_find_record& record);

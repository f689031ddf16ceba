// Extended attributes as the attributes DOS keeps in them need them: the
// read of an entry of an open directory, and what the failures of reads
// and stores mean.
#pragma once

#include <cstddef>

#include "platform/host/dos/linux/host_calls.h"

namespace host::dos {

// The attribute of the entry name of the directory open as dir_fd, one
// step from it, not a walk of the whole path; through /proc where the
// kernel cannot look up an attribute relative to a directory. As getxattr.
ssize_t entry_attribute(int dir_fd, const char* name, const char* attribute, char* value, std::size_t size);
// Whether the entries of open directories can be reached through /proc.
bool has_proc_fds();

// Why the read of an extended attribute that has just failed found no
// value: there, a value is stored (one too long to read); answered, the
// answer is the file's own (no value, no support for extended attributes,
// or too long), not a failing disk's.
struct unread_attribute {
    bool there;
    bool answered;
};
unread_attribute why_unread();

// A store that failed with error because the file system keeps no extended
// attributes or refuses them: DOS still has the attributes the mode shows.
bool store_refused(int error);

}  // namespace host::dos

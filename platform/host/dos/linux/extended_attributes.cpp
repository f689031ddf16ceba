/*
 * Reads one attribute relative to an open directory, falls back to a /proc path where that call is
 * refused, and sorts errno into the meanings callers act on.
 */
#include "platform/host/dos/linux/extended_attributes.h"

#include <cerrno>
#include <cstdio>

namespace host::dos {

ssize_t entry_attribute(int dir_fd, const char* name, const char* attribute, char* value, std::size_t size) {
    ssize_t length = sys.getxattrat(dir_fd, name, attribute, value, size);
    // EPERM: a sandbox that refuses calls it does not know.
    if (length >= 0 || (errno != ENOSYS && errno != EPERM)) return length;
    // Room for the longest case: 14 characters of prefix, 10 digits, a slash, a 255-byte name and
    // the terminator make 281.
    char through[300];
    std::snprintf(through, sizeof through, "/proc/self/fd/%d/%s", dir_fd, name);
    return sys.getxattr(through, attribute, value, size);
}

bool has_proc_fds() {
    static const bool there = sys.access("/proc/self/fd", F_OK) == 0;
    return there;
}

unread_attribute why_unread() {
    return {errno == ERANGE, errno == ENODATA || errno == ENOTSUP || errno == ERANGE};
}

bool store_refused(int error) {
    return error == ENOTSUP || error == EPERM || error == ENODATA;
}

}  // namespace host::dos

/*
 * Sorts failed attribute calls by their error code alone, without calling the kernel again.
 */
#include "platform/host/dos/linux/attribute_errors.h"

#include <cerrno>

namespace host::dos {

// Call before anything overwrites errno; EIO, for example, leaves both fields false.
unread_attribute why_unread() {
    return {errno == ERANGE, errno == ENODATA || errno == ENOTSUP || errno == ERANGE};
}

bool call_unknown_here() {
    return errno == ENOSYS || errno == EPERM;
}

bool store_refused(int error) {
    return error == ENOTSUP || error == EPERM || error == ENODATA;
}

}  // namespace host::dos

// Where the kernel or the file system cannot rename without replacing, the
// target is looked for first; the gap between the look and the rename is
// the best such a file system allows.
#include "platform/host/dos/linux/rename_no_replace.h"

#include <cerrno>

#include "platform/host/dos/linux/host_calls.h"

namespace host::dos {

int rename_no_replace(const std::string& from, const std::string& to) {
    if (sys.renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    if (sys.access(to.c_str(), F_OK) == 0 || errno != ENOENT) return EEXIST;
    return sys.rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace host::dos

// Links followed beneath the drive's root by the kernel itself where it
// can (openat2 with RESOLVE_BENEATH: one call, no window between looking
// and following). That way refuses absolute targets even when they name a
// place inside the drive, and is missing before Linux 5.6; then the
// link's whole resolution is compared with the root's.
#include "platform/host/dos/linux/link_target.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "platform/host/dos/linux/host_calls.h"

namespace host::dos {

namespace {

struct freed {
    void operator()(char* text) const { std::free(text); }
};
using resolved_path = std::unique_ptr<char, freed>;

link_way from_failure(int failure, int& error) {
    if (failure == ENOENT || failure == ENOTDIR) return link_way::dangling;
    if (failure == ELOOP) return link_way::loop;
    error = failure;
    return link_way::unknown;
}

bool within(const std::string& root, const char* path) {
    std::string_view p = path;
    if (root == "/") return true;
    return p.size() >= root.size() && p.compare(0, root.size(), root) == 0 &&
           (p.size() == root.size() || p[root.size()] == '/');
}

link_way by_whole_resolution(const std::string& root, const std::string& path, int& error) {
    resolved_path target(sys.realpath(path.c_str(), nullptr));
    if (!target) return from_failure(errno, error);
    resolved_path real_root(sys.realpath(root.c_str(), nullptr));
    if (!real_root) {
        error = errno;
        return link_way::unknown;
    }
    return within(real_root.get(), target.get()) ? link_way::inside : link_way::leaves;
}

constexpr int resolution_tries = 64;

// The kernel's answer, or -1 with errno where it has none to give.
int beneath(const std::string& root, const std::string& path) {
    int root_fd = sys.open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC, 0);
    if (root_fd < 0) return -1;
    std::size_t skip = root.size() + (root.back() == '/' ? 0 : 1);
    open_how how{};
    how.flags = O_PATH | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    // EAGAIN: a rename or mount anywhere on the system while the kernel
    // resolved the path; it asks for another try.
    int fd = -1;
    for (int tries = 0; tries < resolution_tries; ++tries) {
        fd = sys.openat2(root_fd, path.c_str() + skip, &how, sizeof how);
        if (fd >= 0 || errno != EAGAIN) break;
    }
    int failure = errno;
    sys.close(root_fd);
    if (fd >= 0) sys.close(fd);
    errno = failure;
    return fd;
}

}  // namespace

link_way where_link_leads(const std::string& root, const std::string& path, int& error) {
    error = 0;
    if (path.size() <= root.size()) return by_whole_resolution(root, path, error);
    if (beneath(root, path) >= 0) return link_way::inside;
    // EXDEV: an absolute target, or ".." above the root, which may still
    // come back inside; EAGAIN: a rename anywhere on the machine while a
    // ".." was resolved, so that the kernel could not vouch for it (it
    // asks to be asked again, and may ask again as long as others rename);
    // the others: no openat2 here (or a sandbox that refuses it).
    int failure = errno;
    if (failure == EXDEV || failure == EAGAIN || failure == ENOSYS || failure == EPERM || failure == EINVAL ||
        failure == E2BIG)
        return by_whole_resolution(root, path, error);
    return from_failure(failure, error);
}

}  // namespace host::dos

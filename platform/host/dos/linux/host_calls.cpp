// The C library behind the host call table.
#include "platform/host/dos/linux/host_calls.h"

#include <fcntl.h>
#include <malloc.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace host::dos {

namespace {

// An attribute of a file named relative to an open directory: one step of
// lookup where a path through /proc walks four more. The C library has no
// wrapper yet; kernels before 6.13 answer ENOSYS and the caller takes the
// longer way.
#ifndef SYS_getxattrat
#define SYS_getxattrat 464
#endif

struct xattr_args {
    alignas(8) uint64_t value;
    uint32_t size;
    uint32_t flags;
};

ssize_t getxattr_at(int dir, const char* path, const char* name, void* value, std::size_t size) {
    xattr_args args{reinterpret_cast<uintptr_t>(value), static_cast<uint32_t>(size), 0};
    return static_cast<ssize_t>(::syscall(SYS_getxattrat, dir, path, 0, name, &args, sizeof args));
}

// Opening a path under the kernel's rules for resolving it (beneath a
// directory, say); no wrapper in older C libraries either. ENOSYS before
// Linux 5.6.
int open_resolved(int dir, const char* path, const open_how* how, std::size_t size) {
    return static_cast<int>(::syscall(SYS_openat2, dir, path, how, size));
}

}  // namespace

// constexpr, so that sys is set before any start-up code runs.
constexpr host_call_table library_calls = {
    // open takes its mode through "...": a fixed form here.
    .open = [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
    .close = ::close,
    .openat2 = open_resolved,
    .realpath = ::realpath,
    .read = ::read,
    .pread = ::pread,
    .write = ::write,
    .lseek = ::lseek,
    .ftruncate = ::ftruncate,
    // fcntl takes its argument through "...": a fixed form here.
    .fcntl = [](int fd, int command, int argument) { return ::fcntl(fd, command, argument); },
    .poll = ::poll,
    .stat = ::stat,
    .lstat = ::lstat,
    .fstat = ::fstat,
    .fstatat = ::fstatat,
    .opendir = ::opendir,
    .readdir = ::readdir,
    .dirfd = ::dirfd,
    .closedir = ::closedir,
    .access = ::access,
    .chdir = ::chdir,
    .getcwd = ::getcwd,
    .renameat2 = ::renameat2,
    .rename = ::rename,
    .unlink = ::unlink,
    .mkdir = ::mkdir,
    .rmdir = ::rmdir,
    .statvfs = ::statvfs,
    .statfs = ::statfs,
    .getxattr = ::getxattr,
    .fgetxattr = ::fgetxattr,
    .getxattrat = getxattr_at,
    .setxattr = ::setxattr,
    .fsetxattr = ::fsetxattr,
    .fremovexattr = ::fremovexattr,
    .futimens = ::futimens,
    .chmod = ::chmod,
    .fchmod = ::fchmod,
    .clock_gettime = ::clock_gettime,
    .posix_spawn = ::posix_spawn,
    .waitpid = ::waitpid,
    .malloc_trim = ::malloc_trim,
    // The process's umask, read without leaving it changed: the mask is
    // only set and set back within this one entry.
    .creation_mask =
        [](mode_t* mask) {
            *mask = ::umask(0);
            ::umask(*mask);
            return 0;
        },
    .inotify_init1 = ::inotify_init1,
    .inotify_add_watch = ::inotify_add_watch,
    .inotify_rm_watch = ::inotify_rm_watch,
    // The change events' own entry, apart from read: a fault planned on the
    // reads of files never counts a look at the queue.
    .read_events = ::read,
    // The mount table's own open, apart from open, for the same reason.
    .open_mount_table = [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
    .epoll_create1 = ::epoll_create1,
    .epoll_ctl = ::epoll_ctl,
    .epoll_wait = ::epoll_wait,
};

const host_call_table real_calls = library_calls;
host_call_table sys = library_calls;

}  // namespace host::dos

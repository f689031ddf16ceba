// The C library behind the host call table.
#include "platform/host/dos/host_calls.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace host::dos {

// constexpr, so that sys is set before any start-up code runs.
constexpr host_call_table library_calls = {
    // open takes its mode through "...": a fixed form here.
    .open = [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
    .read = ::read,
    .write = ::write,
    .ftruncate = ::ftruncate,
    .stat = ::stat,
    .lstat = ::lstat,
    .fstat = ::fstat,
    .fstatat = ::fstatat,
    .opendir = ::opendir,
    .readdir = ::readdir,
    .renameat2 = ::renameat2,
    .rename = ::rename,
    .unlink = ::unlink,
    .mkdir = ::mkdir,
    .rmdir = ::rmdir,
    .statvfs = ::statvfs,
    .getxattr = ::getxattr,
    .fgetxattr = ::fgetxattr,
    .setxattr = ::setxattr,
    .fsetxattr = ::fsetxattr,
    .fremovexattr = ::fremovexattr,
    .futimens = ::futimens,
    .chmod = ::chmod,
    .fchmod = ::fchmod,
};

const host_call_table real_calls = library_calls;
host_call_table sys = library_calls;

}  // namespace host::dos

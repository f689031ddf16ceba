// The calls the host's DOS makes into Linux, all through one table, so that
// a test can make any of them fail (or a write come up short) without a
// failing disk or root's rights to mount one; see fault_seams.h. Outside
// tests the table holds the C library's own functions.
#pragma once

//
// The rest of the host's DOS includes no POSIX header: this one brings the
// types and constants its calls take (struct stat, the open flags, DIR).
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <poll.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/epoll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <ctime>

// name, result, parameters: one line per call, so that the table, the names
// a test uses and the seams cannot drift apart.
#define TORV_HOST_CALLS(X)                                                                                 \
    X(open, int, (const char* path, int flags, mode_t mode))                                               \
    X(close, int, (int fd))                                                                                \
    X(openat2, int, (int dir, const char* path, const open_how* how, std::size_t size))                    \
    X(realpath, char*, (const char* path, char* resolved))                                                 \
    X(read, ssize_t, (int fd, void* buffer, std::size_t count))                                            \
    X(pread, ssize_t, (int fd, void* buffer, std::size_t count, off_t offset))                             \
    X(write, ssize_t, (int fd, const void* buffer, std::size_t count))                                     \
    X(lseek, off_t, (int fd, off_t offset, int whence))                                                    \
    X(ftruncate, int, (int fd, off_t length))                                                              \
    X(fcntl, int, (int fd, int command, int argument))                                                     \
    X(poll, int, (pollfd * fds, nfds_t count, int timeout))                                                \
    X(stat, int, (const char* path, struct stat* st))                                                      \
    X(lstat, int, (const char* path, struct stat* st))                                                     \
    X(fstat, int, (int fd, struct stat* st))                                                               \
    X(fstatat, int, (int dir, const char* path, struct stat* st, int flags))                               \
    X(opendir, DIR*, (const char* path))                                                                   \
    X(readdir, dirent*, (DIR * dir))                                                                       \
    X(dirfd, int, (DIR * dir))                                                                             \
    X(closedir, int, (DIR * dir))                                                                          \
    X(access, int, (const char* path, int mode))                                                           \
    X(chdir, int, (const char* path))                                                                      \
    X(getcwd, char*, (char* buffer, std::size_t size))                                                     \
    X(renameat2, int, (int from_dir, const char* from, int to_dir, const char* to, unsigned flags))        \
    X(rename, int, (const char* from, const char* to))                                                     \
    X(unlink, int, (const char* path))                                                                     \
    X(mkdir, int, (const char* path, mode_t mode))                                                         \
    X(rmdir, int, (const char* path))                                                                      \
    X(statvfs, int, (const char* path, struct statvfs* fs))                                                \
    X(statfs, int, (const char* path, struct statfs* fs))                                                  \
    X(getxattr, ssize_t, (const char* path, const char* name, void* value, std::size_t size))              \
    X(fgetxattr, ssize_t, (int fd, const char* name, void* value, std::size_t size))                       \
    X(getxattrat, ssize_t, (int dir, const char* path, const char* name, void* value, std::size_t size))   \
    X(setxattr, int, (const char* path, const char* name, const void* value, std::size_t size, int flags)) \
    X(fsetxattr, int, (int fd, const char* name, const void* value, std::size_t size, int flags))          \
    X(fremovexattr, int, (int fd, const char* name))                                                       \
    X(futimens, int, (int fd, const timespec* times))                                                      \
    X(chmod, int, (const char* path, mode_t mode))                                                         \
    X(fchmod, int, (int fd, mode_t mode))                                                                  \
    X(clock_gettime, int, (clockid_t clock, timespec * now))                                               \
    X(posix_spawn, int,                                                                                    \
      (pid_t * child, const char* path, const posix_spawn_file_actions_t* actions,                         \
       const posix_spawnattr_t* attributes, char* const* argv, char* const* envp))                         \
    X(waitpid, pid_t, (pid_t child, int* status, int options))                                             \
    X(malloc_trim, int, (std::size_t pad))                                                                 \
    X(creation_mask, int, (mode_t * mask))                                                                 \
    X(inotify_init1, int, (int flags))                                                                     \
    X(inotify_add_watch, int, (int fd, const char* path, uint32_t mask))                                   \
    X(inotify_rm_watch, int, (int fd, int watch))                                                          \
    X(read_events, ssize_t, (int fd, void* buffer, std::size_t count))                                     \
    X(open_mount_table, int, (const char* path, int flags, mode_t mode))                                   \
    X(epoll_create1, int, (int flags))                                                                     \
    X(epoll_ctl, int, (int set, int operation, int fd, epoll_event* event))                                \
    X(epoll_wait, int, (int set, epoll_event* events, int count, int timeout))

namespace host::dos {

// A plain struct of function pointers, so the whole set is swapped by one assignment: sys = seams
// puts the counting wrappers in, sys = real_calls takes them out. The members stand in the order
// of the list, and the designated initializers of library_calls must follow that order, as C++
// demands. Two members may have the same signature, as read and read_events do; being separate
// slots, they get separate counts and faults.
struct host_call_table {
// X(close, int, (int fd)) becomes int(*close)(int fd); here. The parameters bring their own
// parentheses, which also keep their commas from splitting the macro's arguments. The exact
// pointer type matters beyond this struct, because the seams deduce their result and argument
// types from it. The parameters say struct stat in full because the plain name stat would find the
// function, or the member declared here, instead of the type.
#define TORV_HOST_CALL_MEMBER(name, result, parameters) result(*name) parameters;
    // A new call starts as a line in the list, which gives it a member, an enumerator and a seam.
    // Its entry in library_calls is written by hand at the same place in the order; left out, the
    // pointer would be null. reached_path() needs a look as well: a first parameter of type int is
    // taken for a descriptor there unless the call is singled out.
    TORV_HOST_CALLS(TORV_HOST_CALL_MEMBER)
#undef TORV_HOST_CALL_MEMBER
};

// Names a call for planning faults and serves as the index of its plan. Each enumerator has the
// same name as its member in the table, and the seams pair host_call::name with
// &host_call_table::name from one line of the list, so a count cannot land on another call.
enum class host_call {
// The list hands over three arguments, so the macro accepts all three though it uses only the
// name. The comma it adds after each name is what lets count follow the last one.
#define TORV_HOST_CALL_NAME(name, result, parameters) name,
    // Values run from 0 in list order: open is 0, close 1, openat2 2. count therefore equals the
    // number of calls, which makes it the right size for an array indexed by call, but it is no
    // call itself and would index past the end. A line inserted in the list shifts the values
    // after it.
    TORV_HOST_CALLS(TORV_HOST_CALL_NAME)
#undef TORV_HOST_CALL_NAME
        count
};

// What every call of the DOS layer goes through.
extern host_call_table sys;
// The C library's functions, as sys holds them outside tests.
extern const host_call_table real_calls;

}  // namespace host::dos

/* A disk that goes bad under the built TORV.EXE, for the tests that run it
 * in a real terminal: preloaded into the process, this library fails the C
 * library's file calls on the files and directories below one directory,
 * and only there, so that the terminal and everything else the program
 * touches keep working. The program knows nothing of it.
 *
 * Armed by the environment (read at the first call):
 *   TORV_FAULT_UNDER  the directory below which calls fail (nothing without it)
 *   TORV_FAULT_CALLS  which calls, comma-separated: create (an open that
 *                     may write, or that makes the file, and mkdir),
 *                     read, write, unlink, rename
 *   TORV_FAULT_ERRNO  the error they fail with
 *   TORV_FAULT_FROM   the first use (counted over those calls below that
 *                     directory, from 1) that fails; every later one fails
 *                     too, as on a disk that has gone bad
 * The program's own streams are built on its read and write calls, so a
 * fault of those reaches them too. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum call { call_create, call_read, call_write, call_unlink, call_rename };

static const char* const call_names[] = {"create", "read", "write", "unlink", "rename"};

static int armed = -1; /* -1 not read yet, 0 off, 1 on */
static char under[PATH_MAX];
static size_t under_length;
static unsigned calls_failing; /* one bit per enum call */
static int fault_errno;
static unsigned long fail_from = 1;
static unsigned long uses;

/* The descriptors opened below the directory. */
#define tracked_fds 4096
static unsigned char below[tracked_fds];

static void read_plan(void) {
    const char* dir = getenv("TORV_FAULT_UNDER");
    const char* calls = getenv("TORV_FAULT_CALLS");
    const char* error = getenv("TORV_FAULT_ERRNO");
    const char* from = getenv("TORV_FAULT_FROM");
    armed = 0;
    if (dir == NULL || calls == NULL || error == NULL || strlen(dir) + 1 >= sizeof under) return;
    strcpy(under, dir);
    under_length = strlen(under);
    while (under_length > 1 && under[under_length - 1] == '/')
        under[--under_length] = '\0';
    for (unsigned c = 0; c < sizeof call_names / sizeof call_names[0]; ++c) {
        const char* at = strstr(calls, call_names[c]);
        size_t n = strlen(call_names[c]);
        while (at != NULL && !((at == calls || at[-1] == ',') && (at[n] == ',' || at[n] == '\0')))
            at = strstr(at + 1, call_names[c]);
        if (at != NULL) calls_failing |= 1u << c;
    }
    fault_errno = atoi(error);
    if (from != NULL && atol(from) > 0) fail_from = (unsigned long)atol(from);
    armed = calls_failing != 0 && fault_errno != 0;
}

static int is_armed(void) {
    if (armed < 0) read_plan();
    return armed;
}

/* Whether path, taken from the directory dir (AT_FDCWD: the current one),
 * lies below the armed directory. */
static int path_below(int dir, const char* path) {
    if (path == NULL) return 0;
    char full[PATH_MAX * 2];
    if (path[0] == '/') {
        snprintf(full, sizeof full, "%s", path);
    } else {
        char base[PATH_MAX];
        if (dir == AT_FDCWD) {
            if (getcwd(base, sizeof base) == NULL) return 0;
        } else {
            char link[64];
            snprintf(link, sizeof link, "/proc/self/fd/%d", dir);
            ssize_t n = readlink(link, base, sizeof base - 1);
            if (n <= 0) return 0;
            base[n] = '\0';
        }
        snprintf(full, sizeof full, "%s/%s", base, path);
    }
    return strncmp(full, under, under_length) == 0 &&
           (full[under_length] == '/' || full[under_length] == '\0');
}

static int fd_below(int fd) {
    return fd >= 0 && fd < tracked_fds && below[fd];
}

/* Counts a use of call on something below the directory; true, with errno
 * set, when that use fails. */
static int failing(enum call c, int is_below) {
    if (!is_armed() || !is_below || !(calls_failing & (1u << c))) return 0;
    if (++uses < fail_from) return 0;
    errno = fault_errno;
    return 1;
}

static void track(int fd, int is_below) {
    if (fd >= 0 && fd < tracked_fds) below[fd] = (unsigned char)is_below;
}

/* The C library's own function behind each of these, looked up once. */
#define NEXT(name)                                                                         \
    __extension__({                                                                        \
        static __typeof__(&name) next_##name;                                              \
        if (next_##name == NULL) next_##name = (__typeof__(&name))dlsym(RTLD_NEXT, #name); \
        next_##name;                                                                       \
    })

static int may_write(int flags) {
    return (flags & (O_CREAT | O_TRUNC)) != 0 || (flags & O_ACCMODE) != O_RDONLY;
}

static int open_below(int dir, const char* path, int flags, mode_t mode,
                      int (*next)(int, const char*, int, ...)) {
    const int is_below = is_armed() && path_below(dir, path);
    if (may_write(flags) && failing(call_create, is_below)) return -1;
    int fd = next(dir, path, flags, mode);
    track(fd, is_below);
    return fd;
}

static mode_t mode_of(int flags, va_list args) {
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? (mode_t)va_arg(args, int) : 0;
}

int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    mode_t mode = mode_of(flags, args);
    va_end(args);
    return open_below(AT_FDCWD, path, flags, mode, NEXT(openat));
}

int open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    mode_t mode = mode_of(flags, args);
    va_end(args);
    return open_below(AT_FDCWD, path, flags, mode, NEXT(openat));
}

int openat(int dir, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    mode_t mode = mode_of(flags, args);
    va_end(args);
    return open_below(dir, path, flags, mode, NEXT(openat));
}

int close(int fd) {
    track(fd, 0);
    return NEXT(close)(fd);
}

ssize_t read(int fd, void* buffer, size_t count) {
    if (failing(call_read, fd_below(fd))) return -1;
    return NEXT(read)(fd, buffer, count);
}

ssize_t write(int fd, const void* buffer, size_t count) {
    if (failing(call_write, fd_below(fd))) return -1;
    return NEXT(write)(fd, buffer, count);
}

int mkdir(const char* path, mode_t mode) {
    const int is_below = is_armed() && path_below(AT_FDCWD, path);
    if (failing(call_create, is_below)) return -1;
    return NEXT(mkdir)(path, mode);
}

int unlink(const char* path) {
    if (failing(call_unlink, is_armed() && path_below(AT_FDCWD, path))) return -1;
    return NEXT(unlink)(path);
}

int rename(const char* from, const char* to) {
    if (failing(call_rename, is_armed() && (path_below(AT_FDCWD, from) || path_below(AT_FDCWD, to))))
        return -1;
    return NEXT(rename)(from, to);
}

int renameat(int from_dir, const char* from, int to_dir, const char* to) {
    if (failing(call_rename, is_armed() && (path_below(from_dir, from) || path_below(to_dir, to)))) return -1;
    return NEXT(renameat)(from_dir, from, to_dir, to);
}

int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned flags) {
    if (failing(call_rename, is_armed() && (path_below(from_dir, from) || path_below(to_dir, to)))) return -1;
    return NEXT(renameat2)(from_dir, from, to_dir, to, flags);
}

// Streams built on the call table with the C library's custom streams.
#include "platform/host/dos/linux/host_stream.h"

#include <stdio.h>

#include <cerrno>
#include <cstdint>

#include "platform/host/dos/linux/host_calls.h"
#include "platform/host/dos/services/console.h"
#include "platform/host/dos/services/kept_free_space.h"

namespace host::dos {

namespace {

int fd_of(void* cookie) {
    return static_cast<int>(reinterpret_cast<intptr_t>(cookie));
}

// A stream's reads and writes are disk work like a handle's: the screen a
// long split has changed is shown while it runs.
ssize_t read_part(void* cookie, char* buffer, std::size_t size) {
    note_disk_activity();
    for (;;) {
        ssize_t n = sys.read(fd_of(cookie), buffer, size);
        if (n >= 0 || errno != EINTR) return n;
    }
}

// All of it, or as much as went before the error: the stream takes a
// count short of size for the failure it is, with errno telling why.
ssize_t write_all(void* cookie, const char* buffer, std::size_t size) {
    note_disk_activity();
    // What a stream's writes take of the disk is not counted.
    forget_free_space();
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = sys.write(fd_of(cookie), buffer + done, size - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n == 0 || errno != EINTR) {
            if (n == 0) errno = ENOSPC;
            break;
        }
    }
    return static_cast<ssize_t>(done);
}

int seek_to(void* cookie, off64_t* offset, int whence) {
    off_t at = sys.lseek(fd_of(cookie), static_cast<off_t>(*offset), whence);
    if (at < 0) return -1;
    *offset = at;
    return 0;
}

// A write the file system put off fails here, and fclose says so.
int close_fd(void* cookie) {
    return sys.close(fd_of(cookie)) == 0 || errno == EINTR ? 0 : -1;
}

}  // namespace

std::FILE* stream_over(int fd, const char* mode) {
    const cookie_io_functions_t functions = {read_part, write_all, seek_to, close_fd};
    return fopencookie(reinterpret_cast<void*>(static_cast<intptr_t>(fd)), mode, functions);
}

}  // namespace host::dos

// Streams built on the call table with the C library's custom streams.
#include "platform/host/dos/linux/host_stream.h"

#include <stdio.h>

#include <cerrno>
#include <cstdint>
#include <new>

#include "platform/host/dos/linux/host_calls.h"
#include "platform/host/dos/services/console.h"
#include "platform/host/dos/services/kept_free_space.h"
#include "platform/host/dos/services/long_writes.h"

namespace host::dos {

namespace {

// A stream moves this much a call. A split spends more on each call than
// on the copy of its bytes through the buffer: a GiB split into pieces
// took 1.2 s through the C library's own 8 KiB, 0.6 s through 32 KiB and
// 0.44 s through this.
constexpr std::size_t stream_buffer_bytes = 256u << 10;

// What a stream's calls need: its descriptor, where its file stands, for
// the listing's watch, and the stream's buffer.
struct stream_file {
    int fd;
    uint32_t listing;
    uint64_t position;
    uint64_t length;
    char buffer[stream_buffer_bytes];
};

stream_file& file_of(void* cookie) {
    return *static_cast<stream_file*>(cookie);
}

// A stream's reads and writes are disk work like a handle's: the screen a
// long split has changed is shown while it runs.
ssize_t read_part(void* cookie, char* buffer, std::size_t size) {
    note_disk_activity();
    stream_file& file = file_of(cookie);
    for (;;) {
        ssize_t n = sys.read(file.fd, buffer, size);
        if (n > 0) file.position += static_cast<uint64_t>(n);
        if (n >= 0 || errno != EINTR) return n;
    }
}

// All of it, or as much as went before the error: the stream takes a
// count short of size for the failure it is, with errno telling why.
ssize_t write_all(void* cookie, const char* buffer, std::size_t size) {
    note_disk_activity();
    // What a stream's writes take of the disk is not counted.
    forget_free_space();
    stream_file& file = file_of(cookie);
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = sys.write(file.fd, buffer + done, size - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n == 0 || errno != EINTR) {
            if (n == 0) errno = ENOSPC;
            break;
        }
    }
    uint64_t end = file.position + done;
    note_file_grown(file.listing, file.length, end);
    if (end > file.length) file.length = end;
    file.position = end;
    return static_cast<ssize_t>(done);
}

int seek_to(void* cookie, off64_t* offset, int whence) {
    stream_file& file = file_of(cookie);
    off_t at = sys.lseek(file.fd, static_cast<off_t>(*offset), whence);
    if (at < 0) return -1;
    *offset = at;
    file.position = static_cast<uint64_t>(at);
    return 0;
}

// A write the file system put off fails here, and fclose says so.
int close_fd(void* cookie) {
    stream_file* file = &file_of(cookie);
    int fd = file->fd;
    delete file;
    return sys.close(fd) == 0 || errno == EINTR ? 0 : -1;
}

}  // namespace

std::FILE* stream_over(int fd, const char* mode, uint32_t listing, uint64_t start) {
    const cookie_io_functions_t functions = {read_part, write_all, seek_to, close_fd};
    // The buffer is left as it comes: the stream fills it before it reads it.
    auto* file = new (std::nothrow) stream_file;
    if (file == nullptr) {
        errno = ENOMEM;
        return nullptr;
    }
    file->fd = fd;
    file->listing = listing;
    file->position = file->length = start;
    std::FILE* stream = fopencookie(file, mode, functions);
    if (stream == nullptr) {
        delete file;
        return nullptr;
    }
    // The buffer lives with the record: fclose flushes it before the
    // stream's close lets the record go.
    setvbuf(stream, file->buffer, _IOFBF, sizeof file->buffer);
    return stream;
}

}  // namespace host::dos

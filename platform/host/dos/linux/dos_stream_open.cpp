// Streams over DOS paths for the program's parts that work with the C
// library's streams: the file is found and opened as 3Dh/3Ch would, and a
// failure is told as fopen tells it, in errno.
#include <cerrno>
#include <cstring>

#include "platform/dos_stream.h"
#include "platform/host/dos/linux/host_calls.h"
#include "platform/host/dos/linux/host_stream.h"
#include "platform/host/dos/services/console.h"
#include "platform/host/dos/services/critical_error.h"
#include "platform/host/dos/services/file_handles.h"
#include "platform/host/dos/services/open_streams.h"

namespace host::dos {

namespace {

// An fopen mode as an open request; false for a mode fopen would refuse.
bool request_of(const char* mode, open_request& request, bool& append) {
    request = {.access = 0, .create = false, .truncate = false, .set_attributes = false, .attr = 0};
    append = false;
    bool plus = std::strchr(mode, '+') != nullptr;
    switch (mode[0]) {
        case 'r':
            request.access = plus ? 2 : 0;
            return true;
        case 'w':
            request = {.access = static_cast<uint8_t>(plus ? 2 : 1),
                       .create = true,
                       .truncate = true,
                       .set_attributes = false,
                       .attr = 0};
            return true;
        case 'a':
            request = {.access = static_cast<uint8_t>(plus ? 2 : 1),
                       .create = true,
                       .truncate = false,
                       .set_attributes = false,
                       .attr = 0};
            append = true;
            return true;
        default:
            return false;
    }
}

}  // namespace

}  // namespace host::dos

using namespace host::dos;

std::FILE* dos_stream_open(const char* path, const char* mode) {
    note_disk_activity();
    open_request request;
    bool append;
    if (mode == nullptr || !request_of(mode, request, append)) {
        errno = EINVAL;
        return nullptr;
    }
    int fd = -1;
    dos_location at;
    outcome o = guarded([&] { return open_dos_file(path, request, fd, at); });
    if (o.error) {
        errno =
            o.error == dos_error::file_not_found || o.error == dos_error::path_not_found ? ENOENT : EACCES;
        return nullptr;
    }
    off_t start = append ? sys.lseek(fd, 0, SEEK_END) : 0;
    uint32_t listing = at.listing != nullptr ? at.listing->number : 0;
    std::FILE* stream = stream_over(fd, mode, listing, start > 0 ? static_cast<uint64_t>(start) : 0);
    if (stream == nullptr) {
        sys.close(fd);
        return nullptr;
    }
    note_stream(fd);
    return stream;
}

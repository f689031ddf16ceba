// The streams opened over DOS paths, remembered so that a write-open of
// the file one of them reads is refused as for a handle.
#include "platform/host/dos/services/open_streams.h"

#include "platform/host/dos/linux/host_calls.h"

namespace host::dos {

namespace {

constexpr int stream_count = 20;

// The streams opened over DOS paths, by descriptor and the file it was
// opened on: the program closes them itself, so a descriptor that no longer
// names that file has been closed (and perhaps reused).
struct open_stream {
    int fd = -1;
    dev_t device = 0;
    ino_t inode = 0;
};
open_stream streams[stream_count];

bool stream_holds(open_stream& stream, const struct stat& target) {
    if (stream.fd < 0) return false;
    struct stat st;
    if (sys.fstat(stream.fd, &st) != 0 || st.st_dev != stream.device || st.st_ino != stream.inode) {
        stream = open_stream{};
        return false;
    }
    return st.st_dev == target.st_dev && st.st_ino == target.st_ino;
}

}  // namespace

bool some_stream_open() {
    for (const open_stream& stream : streams)
        if (stream.fd >= 0) return true;
    return false;
}

bool a_stream_holds(const struct stat& target) {
    for (open_stream& stream : streams)
        if (stream_holds(stream, target)) return true;
    return false;
}

void note_stream(int fd) {
    struct stat st;
    if (sys.fstat(fd, &st) != 0) return;
    for (open_stream& stream : streams) {
        if (stream.fd >= 0 && stream.fd != fd) {
            struct stat now;
            if (sys.fstat(stream.fd, &now) == 0 && now.st_dev == stream.device && now.st_ino == stream.inode)
                continue;
        }
        stream = {fd, st.st_dev, st.st_ino};
        return;
    }
}

void forget_streams() {
    for (open_stream& stream : streams)
        stream = open_stream{};
}

}  // namespace host::dos

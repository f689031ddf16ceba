// The handle table: DOS file handles over host file descriptors, and what
// each open file knows of itself. Handles 0 to 4 are the standard devices.
#pragma once

#include <cstdint>

#include "platform/host/dos/linux/host_calls.h"

namespace host::dos {

constexpr int handle_count = 20;
constexpr int first_file_handle = 5;
constexpr uint8_t access_read = 0;
constexpr uint8_t access_write = 1;
constexpr uint8_t access_both = 2;

struct open_file {
    bool open = false;
    bool device = false;
    int fd = -1;
    uint8_t access = access_read;
    uint8_t drive = 0;
    bool archived = false;  // the archive bit has been set since opening
    // The directory listing (its number, 0 for none) and entry the file
    // was opened by.
    uint32_t listing = 0;
    long entry = -1;
    // What the open saw (the type and permission bits, its file system),
    // and, while the host knows it, the file's length and the handle's
    // position, so that a write can say how much of the disk it took.
    mode_t mode = 0;
    dev_t file_system = 0;
    ino_t inode = 0;  // 0: not known
    bool length_known = false;
    uint64_t length = 0;
    uint64_t position = 0;
    // Where the descriptor's own offset stands. A seek from the start or
    // from the position moves only the handle's position (a handle that is
    // no device is a regular file: the opens take nothing else, so every
    // such seek succeeds); a read where the two differ is a positioned one,
    // and a write puts the descriptor at the position first.
    uint64_t descriptor_offset = 0;
    // The file's date and time as the handle knows it, as DOS keeps it
    // with the open file: from the open, or as set through the handle,
    // until the handle writes.
    bool time_kept = false;
    time_t mtime = 0;
};

extern open_file handles[handle_count];

// The open file of a handle; nullptr for none.
open_file* file_of(uint16_t handle);
// The lowest handle free for a file; -1 when all are taken.
int free_handle();
// The standard devices in handles 0 to 4.
void open_devices();

}  // namespace host::dos

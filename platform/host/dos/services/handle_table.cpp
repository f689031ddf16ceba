// The handle table, with the standard devices in place from the start.
#include "platform/host/dos/services/handle_table.h"

namespace host::dos {

open_file handles[handle_count];

// stdin, stdout, stderr, AUX and PRN; the last two lead nowhere.
void open_devices() {
    const int fds[first_file_handle] = {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO, -1, -1};
    const uint8_t modes[first_file_handle] = {access_read, access_write, access_write, access_both,
                                              access_write};
    for (int h = 0; h < first_file_handle; ++h)
        handles[h] = {
            .open = true, .device = true, .fd = fds[h], .access = modes[h], .drive = 0, .archived = true};
}

namespace {
struct devices_at_start {
    devices_at_start() { open_devices(); }
} devices_at_start_instance;
}  // namespace

open_file* file_of(uint16_t handle) {
    if (handle >= handle_count || !handles[handle].open) return nullptr;
    return &handles[handle];
}

int free_handle() {
    for (int h = first_file_handle; h < handle_count; ++h)
        if (!handles[h].open) return h;
    return -1;
}

}  // namespace host::dos

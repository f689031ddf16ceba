// Many entries of one directory described at once. Each entry costs two
// calls into the kernel (its stat data and its stored attributes), and a
// thousand of them one after another were most of the first screen's
// time; a few threads side by side make the same calls in a fraction of it.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/host/dos/services/file_attributes.h"

namespace host::dos {

// Each name of the directory open as dir_fd read into its reading, as
// read_entry_at reads it, then remembered (remember_reading) in order. On
// several threads when the names are many and the host's calls are the C
// library's own; on this thread, in order, while a test's faults count the
// calls.
void describe_entries(int dir_fd, const std::string_view* names, std::size_t count, entry_reading* readings);

// How many threads describe_entries would use for count names.
unsigned description_threads(std::size_t count);

}  // namespace host::dos

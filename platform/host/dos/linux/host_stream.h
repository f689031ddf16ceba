// A C library stream over a host file descriptor whose reads, writes,
// seeks and close go through the call table, so that the faults a test
// plans reach the parts of the programs that work with streams.
#pragma once

#include <cstdint>
#include <cstdio>

namespace host::dos {

// A stream over fd, mode as for fopen; the stream owns fd from then on.
// nullptr (fd still the caller's) when no stream can be made. listing: the
// directory listing the file was opened by (0 for none), told how the file
// grows, from its length at start on, as a handle's writes tell it.
std::FILE* stream_over(int fd, const char* mode, uint32_t listing = 0, uint64_t start = 0);

}  // namespace host::dos

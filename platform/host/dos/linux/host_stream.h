// A C library stream over a host file descriptor whose reads, writes,
// seeks and close go through the call table, so that the faults a test
// plans reach the parts of the programs that work with streams.
#pragma once

#include <cstdio>

namespace host::dos {

// A stream over fd, mode as for fopen; the stream owns fd from then on.
// nullptr (fd still the caller's) when no stream can be made.
std::FILE* stream_over(int fd, const char* mode);

}  // namespace host::dos

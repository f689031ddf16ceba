// A file written at length lets its directory's watch go. The kernel
// queues a change event for every write into a watched directory (a copy
// of 1 GiB makes 32,768 of them, each allocated and merged into the last
// one), which costs a big copy more than anything else beyond the reads
// and writes themselves. Past the point where reading the directory again
// costs less than the events still to come, the watch is released: the
// listing is looked at again at its next use, and that read watches it
// anew, so another program's change is seen as before.
#pragma once

#include <cstdint>

namespace host::dos {

// A file of the directory listing number (0 for none) grew from old_end
// to new_end bytes by the host's own write.
void note_file_grown(uint32_t number, uint64_t old_end, uint64_t new_end);

}  // namespace host::dos

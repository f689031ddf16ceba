#include "platform/host/dos/services/long_writes.h"

#include <algorithm>

#include "platform/host/dos/naming/change_trust.h"
#include "platform/host/dos/naming/directory_listing.h"

namespace host::dos {

namespace {

// Below this, letting the watch go and taking it again costs about what
// the events would: a file of a few megabytes keeps it.
constexpr uint64_t least_long_write = 16ull << 20;
// Reading a directory again costs, for each of its entries, about what
// the events of this many bytes written do.
constexpr uint64_t bytes_per_entry = 64u << 10;

}  // namespace

void note_file_grown(uint32_t number, uint64_t old_end, uint64_t new_end) {
    if (number == 0 || new_end < least_long_write || new_end <= old_end) return;
    const directory_listing* listing = listing_if_live(number);
    if (listing == nullptr) return;
    uint64_t mark = std::max<uint64_t>(least_long_write, listing->entries.size() * bytes_per_entry);
    if (old_end < mark && new_end >= mark) release_listing_watch(number);
}

}  // namespace host::dos

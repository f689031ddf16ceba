// The entries of a listing in the byte order of their host names, the
// order in which a first listing shows a directory and numbers its aliases.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/host/dos/naming/directory_listing.h"

namespace host::dos {

// The entries from first on sorted by host name; names holds the host
// names, where the entries' offsets and lengths say.
void sort_by_host_name(std::vector<listing_entry>& entries, std::size_t first, const name_store& names);

}  // namespace host::dos

// The state of find first and next.
#pragma once

#include <string_view>

#include "platform/host/dos/naming/directory_listing.h"

namespace host::dos {

// The listing and names of the directory the last search returned; false
// when that search returned none (a file, the label, "." or "..", or no
// entry at all).
bool last_found_directory(const directory_listing*& listing, std::string_view& host_name,
                          std::string_view& dos_name);

// Forgets the last entry found and puts the disk transfer area back at its
// default place.
void forget_searches();

}  // namespace host::dos

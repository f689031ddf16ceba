// What a search shows of a listing entry (attributes, size, time, mode),
// kept while the directory's watch vouches that nothing changed it: an
// event that names the entry forgets it. Not kept for a directory (a
// change inside it sends nothing to its parent's watch), a link (what it
// leads to may change anywhere), or a file with more than one link (a
// write through another name sends nothing here). So a tree size's second
// pass over a directory, and the panel's read after a copy, describe
// nothing again.
#pragma once

#include <cstdint>

#include "platform/host/dos/naming/directory_listing.h"
#include "platform/host/dos/naming/path_resolution.h"
#include "platform/host/dos/services/file_attributes.h"

namespace host::dos {

// The entry's kept description into info; false when none is kept.
bool kept_description(const directory_listing& listing, uint32_t index, file_info& info);
// Whether a description of the entry is kept (a look ahead passes it by).
bool description_kept(const directory_listing& listing, uint32_t index);
// The entry at index just described as info: kept when it may be.
void keep_description(const directory_listing& listing, uint32_t index, const file_info& info);

// The existing final name of a resolved path as a search shows it: kept,
// or from the look its resolution took, or looked at now; false with the
// host's error code. Without stored, the stored attributes are not read
// where nothing kept gives them (an open needs the type and the rights).
bool describe_location(const dos_location& at, file_info& info, int& error, bool stored = true);

// An event named the entry; the listing is no longer vouched for; nothing
// is (an overflow, a new run).
void forget_description(uint32_t number, uint32_t index);
void forget_descriptions(uint32_t number);
void forget_all_descriptions();

}  // namespace host::dos

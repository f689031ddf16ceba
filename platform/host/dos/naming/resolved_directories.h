// Directory paths resolved while nothing of the directory structure
// changed: a path whose every directory, from the drive's root down, is
// watched and was reached through no link resolves to the same directory
// until an event that can change that comes (see structure_generation),
// so it is not looked at again. The drive's root is another matter: a
// rename above it sends no event here (see drive_roots.h).
#pragma once

#include <string>

#include "platform/host/dos/linux/host_calls.h"
#include "platform/host/dos/naming/directory_listing.h"

namespace host::dos {

// The listing of host_dir as resolved before under the same root, when
// that still holds; nullptr otherwise.
directory_listing* trusted_directory(const std::string& host_dir, const struct stat& root);
// host_dir, under root, resolved to listing through watched directories.
void remember_directory(const std::string& host_dir, const struct stat& root,
                        const directory_listing& listing);

}  // namespace host::dos

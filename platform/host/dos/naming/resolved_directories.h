// Directory paths resolved while nothing of the directory structure
// changed: a path whose every directory, from the drive's root down, is
// watched and was reached through no link resolves to the same directory
// until an event that can change that comes (see structure_generation),
// so it is not looked at again. The drive's root is another matter: a
// rename above it sends no event here (see drive_roots.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/host/dos/linux/host_calls.h"
#include "platform/host/dos/naming/directory_listing.h"

namespace host::dos {

// The listing of host_dir as resolved before under the same root, when
// that still holds; nullptr otherwise.
directory_listing* trusted_directory(const std::string& host_dir, const struct stat& root);
// host_dir, under root, resolved to listing through watched directories.
void remember_directory(const std::string& host_dir, const struct stat& root,
                        const directory_listing& listing);

// A DOS directory as a path names it ("C:\TREE\SUB"), resolved through
// watched directories and no link: the names it took, and every listing
// read on the way, the directory's own last. A copy names the same
// directory for every file, and while the same holds its names are not
// looked up again.
struct resolved_way {
    std::vector<std::string> host;
    std::vector<std::string> dos;
    std::string host_dir;  // the host path of host
    std::vector<uint32_t> listings;
};

// The way of dos_dir as resolved before under the same root,
// while nothing that can change how a path resolves happened and every
// listing on the way is still trusted and watched; nullptr otherwise.
// dos_dir begins with its drive's letter.
const resolved_way* trusted_dos_directory(std::string_view dos_dir, const struct stat& root);
void remember_dos_directory(std::string_view dos_dir, const struct stat& root, resolved_way way);

}  // namespace host::dos

// Where a symbolic link of a drive leads: inside the drive's host
// directory, out of it, nowhere (its target is missing) or round a loop.
#pragma once

#include <string>

namespace host::dos {

enum class link_way {
    inside,
    leaves,
    dangling,
    loop,
    unknown,  // the disk failed to say; error holds why
};

// The link at path, a host path below root (the drive's directory).
link_way where_link_leads(const std::string& root, const std::string& path, int& error);

}  // namespace host::dos

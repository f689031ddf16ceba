// What an exclusive create makes of the mode it is given.
#include "platform/host/dos/services/creation_mode.h"

#include <vector>

#include "platform/host/dos/linux/extended_attributes.h"
#include "platform/host/dos/naming/change_trust.h"

namespace host::dos {

namespace {

bool mask_known = false;
bool mask_readable = false;
mode_t mask = 0;

// What was found of a listing's directory, and at which generation of the
// directory structure (a change of the directory's attributes, a default
// access list set on it among them, moves the generation on).
struct access_list_look {
    uint64_t generation = 0;
    bool has_default = true;
};
std::vector<access_list_look> looks;  // by listing number - 1

bool umask_of_process(mode_t& value) {
    if (!mask_known) {
        mask_known = true;
        mask_readable = sys.creation_mask(&mask) == 0;
    }
    value = mask;
    return mask_readable;
}

// The directory's default access list, or a look that could not tell:
// the mode is then set after the create as before.
bool has_default_access_list(const std::string& host_dir) {
    if (sys.getxattr(host_dir.c_str(), "system.posix_acl_default", nullptr, 0) >= 0) return true;
    unread_attribute why = why_unread();
    return !why.answered || why.there;
}

bool default_access_list(const directory_listing& listing, const std::string& host_dir) {
    if (!vouched_for(listing)) return true;
    if (looks.size() < listing.number) looks.resize(listing.number);
    access_list_look& look = looks[listing.number - 1];
    uint64_t now = structure_generation();
    if (look.generation != now) look = {now, has_default_access_list(host_dir)};
    return look.has_default;
}

}  // namespace

bool create_gives_mode(const directory_listing* listing, const std::string& host_dir, mode_t mode) {
    mode_t umask_bits;
    if (listing == nullptr || !umask_of_process(umask_bits) || (mode & umask_bits) != 0) return false;
    return !default_access_list(*listing, host_dir);
}

void forget_creation_mask() {
    mask_known = false;
    looks.clear();
}

}  // namespace host::dos

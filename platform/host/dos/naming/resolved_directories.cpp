// The directory paths known to resolve as they did.
#include "platform/host/dos/naming/resolved_directories.h"

#include <unordered_map>

#include "platform/host/dos/naming/change_trust.h"

namespace host::dos {

namespace {

// A tree walk resolves one path a directory; a bound keeps a walk of a
// huge tree from holding every path it passed.
constexpr std::size_t most_remembered = 16384;

struct resolved {
    uint32_t number;
    dev_t root_device;
    ino_t root_inode;
};

std::unordered_map<std::string, resolved> known;
uint64_t known_generation = 0;

// Only what was resolved at the present generation holds.
void drop_stale() {
    uint64_t now = structure_generation();
    if (known_generation == now) return;
    known.clear();
    known_generation = now;
}

}  // namespace

directory_listing* trusted_directory(const std::string& host_dir, const struct stat& root) {
    drop_stale();
    auto found = known.find(host_dir);
    if (found == known.end()) return nullptr;
    const resolved& r = found->second;
    if (r.root_device != root.st_dev || r.root_inode != root.st_ino) return nullptr;
    directory_listing* listing = listing_numbered(r.number);
    if (listing == nullptr || !listing->trusted || !vouched_for(*listing)) return nullptr;
    return listing;
}

void remember_directory(const std::string& host_dir, const struct stat& root,
                        const directory_listing& listing) {
    drop_stale();
    if (known.size() >= most_remembered) known.clear();
    known[host_dir] = {listing.number, root.st_dev, root.st_ino};
}

}  // namespace host::dos

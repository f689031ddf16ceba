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

struct resolved_dos {
    resolved_way way;
    dev_t root_device;
    ino_t root_inode;
};

// Looked up by the text of the path being resolved, without a copy of it.
struct text_hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

std::unordered_map<std::string, resolved> known;
// By the DOS directory's text, its drive letter first.
std::unordered_map<std::string, resolved_dos, text_hash, std::equal_to<>> known_dos;
uint64_t known_generation = 0;

// Only what was resolved at the present generation holds.
void drop_stale() {
    uint64_t now = structure_generation();
    if (known_generation == now) return;
    known.clear();
    known_dos.clear();
    known_generation = now;
}

bool same_root(dev_t device, ino_t inode, const struct stat& root) {
    return device == root.st_dev && inode == root.st_ino;
}

// A listing the watch still speaks for, as it did when the way was taken.
// Asking keeps each watch of the way among the most recently used, as a
// walk down the way would, so that the watch limit lets others go first.
bool still_watched(uint32_t number) {
    const directory_listing* listing = listing_numbered(number);
    return listing != nullptr && listing->trusted && vouched_for(*listing);
}

}  // namespace

directory_listing* trusted_directory(const std::string& host_dir, const struct stat& root) {
    drop_stale();
    auto found = known.find(host_dir);
    if (found == known.end()) return nullptr;
    const resolved& r = found->second;
    if (!same_root(r.root_device, r.root_inode, root)) return nullptr;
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

const resolved_way* trusted_dos_directory(std::string_view dos_dir, const struct stat& root) {
    drop_stale();
    auto found = known_dos.find(dos_dir);
    if (found == known_dos.end()) return nullptr;
    const resolved_dos& r = found->second;
    if (!same_root(r.root_device, r.root_inode, root)) return nullptr;
    for (uint32_t number : r.way.listings)
        if (!still_watched(number)) return nullptr;
    return &r.way;
}

void remember_dos_directory(std::string_view dos_dir, const struct stat& root, resolved_way way) {
    drop_stale();
    if (way.listings.empty()) return;
    if (known_dos.size() >= most_remembered) known_dos.clear();
    known_dos.insert_or_assign(std::string(dos_dir), resolved_dos{std::move(way), root.st_dev, root.st_ino});
}

}  // namespace host::dos

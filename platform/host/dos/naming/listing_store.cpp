// The listings of host directories kept for the run: found by the
// directory's identity, read again where it changed, dropped to a
// remnant when not in use, and their open directories.
#include "platform/host/dos/naming/directory_listing.h"

#include <algorithm>
#include <ctime>
#include <memory>

#include "platform/host/dos/linux/change_window.h"
#include "platform/host/dos/linux/directory_read.h"
#include "platform/host/dos/linux/errno_to_dos.h"
#include "platform/host/dos/linux/host_calls.h"
#include "platform/host/dos/naming/change_trust.h"
#include "platform/host/dos/naming/host_name_order.h"
#include "platform/host/dos/services/drive_map.h"

namespace host::dos {

namespace {

// After a read this big the freed memory of the read goes back to the host.
constexpr std::size_t big_read = 10000;
constexpr std::size_t open_directories = 16;

bool same_time(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool same_stamp(const directory_stamp& a, const directory_stamp& b) {
    return a.device == b.device && a.inode == b.inode && a.size == b.size && a.links == b.links &&
           same_time(a.mtime, b.mtime) && same_time(a.ctime, b.ctime);
}

directory_stamp stamp_of(const struct stat& st) {
    return {st.st_dev, st.st_ino, st.st_size, st.st_nlink, st.st_mtim, st.st_ctim};
}

bool settled(const directory_stamp& stamp) {
    bool fine = stamp.mtime.tv_nsec != 0 && stamp.ctime.tv_nsec != 0;
    return changed_long_ago(stamp.mtime, fine) && changed_long_ago(stamp.ctime, fine);
}

std::vector<std::unique_ptr<directory_listing>> listings;  // by number - 1
// A directory is known by its identity, not its path: renamed, or reached
// through another drive, it keeps its listing and so its aliases.
struct directory_identity {
    dev_t device;
    ino_t inode;
    bool operator==(const directory_identity&) const = default;
};
struct identity_hash {
    std::size_t operator()(const directory_identity& id) const {
        return std::hash<uint64_t>{}(static_cast<uint64_t>(id.inode) * 0x9E3779B97F4A7C15ull ^ id.device);
    }
};
std::unordered_map<directory_identity, uint32_t, identity_hash> numbers_by_identity;

struct open_directory {
    uint32_t number = 0;
    int fd = -1;
};
open_directory opened[open_directories];
std::size_t next_to_close = 0;

bool read_names(directory_listing& listing, DIR* dir, int& error) {
    for (;;) {
        dirent* entry = read_entry(dir, error);
        if (entry == nullptr) return error == 0;
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
        listing.see(name);
    }
}

// Reads the directory into its listing; false with the host's error code.
bool read_again(directory_listing& listing, const struct stat& expected, int& error) {
    watch_for_read(listing);
    DIR* dir = sys.opendir(listing.host_dir.c_str());
    if (dir == nullptr) {
        error = last_error();
        return false;
    }
    // The stamp is taken before the names: a change while reading shows as
    // a different stamp on the next use.
    struct stat st;
    if (sys.fstat(sys.dirfd(dir), &st) != 0) {
        error = last_error();
        sys.closedir(dir);
        return false;
    }
    // The path was taken by another directory since it was looked at: a
    // race that the next use sees.
    if (st.st_ino != expected.st_ino || st.st_dev != expected.st_dev) {
        sys.closedir(dir);
        error = directory_replaced();
        return false;
    }
    listing.begin_read();
    bool ok = read_names(listing, dir, error);
    sys.closedir(dir);
    if (ok) {
        listing.end_read();
    } else {
        listing.abandon_read();
    }
    listing.stamp = stamp_of(st);
    listing.trusted = ok && (vouched_for(listing) || settled(listing.stamp));
    if (listing.entries.size() >= big_read) sys.malloc_trim(0);
    return ok;
}

}  // namespace

directory_listing* read_listing(const std::string& host_dir, int& error) {
    struct stat st;
    if (sys.stat(host_dir.c_str(), &st) != 0) {
        error = last_error();
        return nullptr;
    }
    return read_listing(host_dir, st, error);
}

namespace {

// The live listings in the order of use, newest first, by number (0 ends);
// how many, the bytes they were counted with; the DOS call under way.
uint32_t newest = 0, oldest = 0;
std::size_t live_count = 0, live_bytes = 0;
std::size_t listing_budget = default_listing_budget;
uint64_t dos_call = 1;

directory_listing& numbered(uint32_t number) {
    return *listings[number - 1];
}

void unlink_use(directory_listing& listing) {
    if (listing.newer != 0) numbered(listing.newer).older = listing.older;
    if (listing.older != 0) numbered(listing.older).newer = listing.newer;
    if (newest == listing.number) newest = listing.older;
    if (oldest == listing.number) oldest = listing.newer;
    listing.newer = listing.older = 0;
    --live_count;
}

void link_newest(directory_listing& listing) {
    listing.older = newest;
    if (newest != 0) numbered(newest).newer = listing.number;
    newest = listing.number;
    if (oldest == 0) oldest = listing.number;
    ++live_count;
}

bool is_live(const directory_listing& listing) {
    return listing.newer != 0 || listing.older != 0 || oldest == listing.number;
}

// Its memory counted anew, after a read or a change in place.
void recount(directory_listing& listing) {
    live_bytes -= listing.counted;
    listing.counted = listing.memory_use();
    live_bytes += listing.counted;
}

std::vector<std::string> current_directories() {
    std::vector<std::string> paths;
    for (const drive_state& drive : drives)
        if (drive.mapped) paths.push_back(host_path_of(drive, drive.cwd_host));
    return paths;
}

// Down to its remnant, off the books of live memory, and no longer
// watched (brought back, it is read again, and watched again then).
void drop_listing(directory_listing& listing) {
    live_bytes -= listing.counted;
    listing.counted = 0;
    listing.drop();
    release_listing_watch(listing.number);
}

bool in_use(const directory_listing& listing, const std::vector<std::string>& current) {
    if (listing.last_call + 2 >= dos_call) return true;
    return std::find(current.begin(), current.end(), listing.host_dir) != current.end();
}

// The oldest listings dropped while the live ones take more than the
// budget; one in use moves up instead.
void keep_within_budget() {
    if (live_bytes <= listing_budget) return;
    std::vector<std::string> current = current_directories();
    std::size_t looked = 0, live = live_count;
    for (uint32_t n = oldest; n != 0 && live_bytes > listing_budget && looked < live; ++looked) {
        directory_listing& listing = numbered(n);
        n = listing.newer;
        unlink_use(listing);
        if (in_use(listing, current)) {
            link_newest(listing);
            continue;
        }
        drop_listing(listing);
    }
}

// The listing as used by this call: the newest, brought back if dropped.
directory_listing& use(directory_listing& listing) {
    listing.last_call = dos_call;
    if (newest == listing.number) return listing;
    if (is_live(listing)) unlink_use(listing);
    if (listing.dropped()) listing.restore();
    link_newest(listing);
    return listing;
}

void settle_memory(directory_listing& listing) {
    recount(listing);
    keep_within_budget();
}

}  // namespace

directory_listing* read_listing(const std::string& host_dir, const struct stat& st, int& error) {
    if (!S_ISDIR(st.st_mode)) {
        error = not_a_directory();
        return nullptr;
    }
    auto [found, is_new] = numbers_by_identity.try_emplace({st.st_dev, st.st_ino}, 0);
    if (is_new) {
        listings.push_back(std::make_unique<directory_listing>());
        found->second = static_cast<uint32_t>(listings.size());
        listings.back()->number = found->second;
    }
    directory_listing& listing = use(*listings[found->second - 1]);
    if (listing.host_dir != host_dir) listing.host_dir = host_dir;  // the way it was reached last
    if (listing.trusted && (vouched_for(listing) || same_stamp(listing.stamp, stamp_of(st)))) return &listing;
    bool ok = read_again(listing, st, error);
    settle_memory(listing);
    return ok ? &listing : nullptr;
}

directory_listing* listing_numbered(uint32_t number) {
    if (number == 0 || number > listings.size()) return nullptr;
    directory_listing& listing = numbered(number);
    bool was_dropped = listing.dropped();
    use(listing);
    if (was_dropped) settle_memory(listing);
    return &listing;
}

directory_listing* listing_if_live(uint32_t number) {
    if (number == 0 || number > listings.size()) return nullptr;
    directory_listing& listing = numbered(number);
    return listing.dropped() ? nullptr : &listing;
}

void note_dos_call() {
    ++dos_call;
}

void set_listing_budget(std::size_t bytes) {
    listing_budget = bytes;
}

bool is_listing_dropped(const std::string& host_dir) {
    struct stat st;
    if (sys.stat(host_dir.c_str(), &st) != 0) return false;
    auto found = numbers_by_identity.find({st.st_dev, st.st_ino});
    return found != numbers_by_identity.end() && numbered(found->second).dropped();
}

std::size_t live_listings() {
    return live_count;
}

directory_listing make_listing(const std::vector<std::string>& host_names) {
    directory_listing listing;
    listing.begin_read();
    for (const std::string& name : host_names)
        listing.see(name);
    listing.end_read();
    return listing;
}

void note_own_change(directory_listing& listing) {
    // The change comes back as an event, applied in place.
    if (vouched_for(listing)) return;
    struct stat st;
    if (sys.stat(listing.host_dir.c_str(), &st) != 0) {
        listing.trusted = false;
        return;
    }
    // A change of someone else's within the same tick of the clock as ours
    // shows when the directory changes next.
    listing.stamp = stamp_of(st);
    listing.trusted = true;
}

int directory_fd(directory_listing& listing) {
    for (const open_directory& o : opened)
        if (o.number == listing.number && o.fd >= 0) return o.fd;
    int fd = sys.open(listing.host_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0) return -1;
    open_directory& slot = opened[next_to_close];
    next_to_close = (next_to_close + 1) % open_directories;
    if (slot.fd >= 0) sys.close(slot.fd);
    slot = {listing.number, fd};
    return fd;
}

void forget_listings() {
    forget_watches();
    for (open_directory& o : opened) {
        if (o.fd >= 0) sys.close(o.fd);
        o = open_directory{};
    }
    listings.clear();
    numbers_by_identity.clear();
    newest = oldest = 0;
    live_count = live_bytes = 0;
}

}  // namespace host::dos

// Reading host directories into listings, and the cache of listings.
#include "platform/host/dos/directory_listing.h"
#include "platform/host/dos/host_calls.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <unordered_map>

namespace host::dos {

namespace {

// Host clocks tick coarsely (a few milliseconds locally, up to two seconds
// on FAT media and some network file systems): a directory changed within
// this long before it was read may change again without a new time stamp.
constexpr int64_t racy_window_ns = 2'000'000'000;
constexpr std::size_t cache_slots = 64;
constexpr std::size_t cached_entries = 500000;

// What identifies one state of a directory. ctime is compared as well as mtime because a program
// can set mtime back, while the host moves ctime on with each such change.
struct stamp {
    dev_t device;
    ino_t inode;
    off_t size;
    nlink_t links;
    timespec mtime;
    timespec ctime;
};

bool same_time(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool same_stamp(const stamp& a, const stamp& b) {
    return a.device == b.device && a.inode == b.inode && a.size == b.size && a.links == b.links &&
           same_time(a.mtime, b.mtime) && same_time(a.ctime, b.ctime);
}

stamp stamp_of(const struct stat& st) {
    return {st.st_dev, st.st_ino, st.st_size, st.st_nlink, st.st_mtim, st.st_ctim};
}

int64_t nanoseconds(const timespec& t) {
    return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

struct cached_listing {
    stamp when_read;
    bool trusted;  // false: read again on the next use
    // Value of use_clock at the latest use; the smallest one marks the listing that make_room
    // drops first.
    uint64_t last_use;
    std::shared_ptr<const directory_listing> listing;
};

std::unordered_map<std::string, cached_listing> cache;
uint64_t use_clock = 0;

// Room for one more listing of entries names: within the slots, and within
// a bound on the names kept, so that walking many huge directories does not
// keep them all.
void make_room(std::size_t entries) {
    // Each pass recounts the names, starting from those about to be added, and drops the least
    // recently used listing until both bounds hold. With 64 listings cached, one goes even if the
    // names would fit. An empty cache ends the loop, so a directory larger than cached_entries is
    // still kept, alone.
    for (;;) {
        std::size_t kept = entries;
        for (const auto& [path, cached] : cache)
            kept += cached.listing->entries.size();
        if (cache.empty() || (cache.size() < cache_slots && kept <= cached_entries)) return;
        auto oldest = cache.begin();
        for (auto it = cache.begin(); it != cache.end(); ++it)
            if (it->second.last_use < oldest->second.last_use) oldest = it;
        // Erasing gives up only the cache's share of the listing; a caller still holding the
        // shared_ptr keeps a valid one.
        cache.erase(oldest);
    }
}

bool read_names(DIR* dir, std::vector<std::string>& names, int& error) {
    for (;;) {
        // readdir returns null both at the end and on failure, and only errno tells them apart, so
        // it must be zero before each call.
        errno = 0;
        dirent* entry = sys.readdir(dir);
        if (entry == nullptr) {
            error = errno;
            return error == 0;
        }
        std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        names.emplace_back(name);
    }
}

}  // namespace

// Binary search through by_dos_name, which must stay sorted by the same view comparison. Entries
// of length 0 are not in that index, so a name without an alias is never found here.
long directory_listing::find_dos(std::string_view dos_name) const {
    auto it = std::lower_bound(
        by_dos_name.begin(), by_dos_name.end(), dos_name,
        [this](uint32_t index, std::string_view name) { return entries[index].dos.view() < name; });
    if (it == by_dos_name.end() || entries[*it].dos.view() != dos_name) return -1;
    return *it;
}

long directory_listing::find_host(std::string_view name) const {
    auto it = std::lower_bound(
        entries.begin(), entries.end(), name,
        [this](const listing_entry& entry, std::string_view n) { return host_name(entry) < n; });
    if (it == entries.end() || host_name(*it) != name) return -1;
    return it - entries.begin();
}

std::shared_ptr<directory_listing> make_listing(std::vector<std::string> host_names) {
    // The order of this sort is what find_host searches by and what assign_short_names numbers
    // aliases by; changing it would break the first and shift the second.
    std::sort(host_names.begin(), host_names.end());
    auto listing = std::make_shared<directory_listing>();
    std::size_t total = 0;
    for (const std::string& name : host_names)
        total += name.size();
    listing->names.reserve(total);
    std::vector<std::string_view> views;
    views.reserve(host_names.size());
    listing->entries.resize(host_names.size());
    for (std::size_t i = 0; i < host_names.size(); ++i) {
        // The offset is taken before the name is appended: "a" and "bc" give offsets 0 and 1 with
        // lengths 1 and 2.
        listing->entries[i].name_offset = static_cast<uint32_t>(listing->names.size());
        listing->entries[i].name_length = static_cast<uint16_t>(host_names[i].size());
        listing->names += host_names[i];
    }
    // The views point into names, so they are made only once that string has its final contents.
    for (const listing_entry& entry : listing->entries)
        views.push_back(listing->host_name(entry));
    std::vector<short_name> dos_names;
    assign_short_names(views, dos_names);

    listing->by_dos_name.reserve(host_names.size());
    for (std::size_t i = 0; i < host_names.size(); ++i) {
        listing->entries[i].dos = dos_names[i];
        if (dos_names[i].length != 0) listing->by_dos_name.push_back(static_cast<uint32_t>(i));
    }
    std::sort(listing->by_dos_name.begin(), listing->by_dos_name.end(), [&](uint32_t a, uint32_t b) {
        return listing->entries[a].dos.view() < listing->entries[b].dos.view();
    });
    return listing;
}

std::shared_ptr<const directory_listing> read_listing(const std::string& host_dir, int& error) {
    struct stat st;
    if (sys.stat(host_dir.c_str(), &st) != 0) {
        error = errno;
        return nullptr;
    }
    if (!S_ISDIR(st.st_mode)) {
        error = ENOTDIR;
        return nullptr;
    }
    auto found = cache.find(host_dir);
    if (found != cache.end() && found->second.trusted && same_stamp(found->second.when_read, stamp_of(st))) {
        found->second.last_use = ++use_clock;
        return found->second.listing;
    }

    // The clock is read before the directory is opened, so a slow read cannot make a recent change
    // look older than it was when reading began.
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    DIR* dir = sys.opendir(host_dir.c_str());
    if (dir == nullptr) {
        error = errno;
        return nullptr;
    }
    // The stamp is taken before the names: a change while reading shows as
    // a different stamp on the next use.
    if (sys.fstat(dirfd(dir), &st) != 0) {
        error = errno;
        closedir(dir);
        return nullptr;
    }
    std::vector<std::string> names;
    bool ok = read_names(dir, names, error);
    closedir(dir);
    if (!ok) return nullptr;

    std::shared_ptr<const directory_listing> listing = make_listing(std::move(names));
    // Both times must lie at least two seconds back. A change 1.5 seconds before now leaves the
    // listing to be read again on its next use, and so does a time stamp in the future, whose
    // difference is negative.
    bool trusted = nanoseconds(now) - nanoseconds(st.st_mtim) >= racy_window_ns &&
                   nanoseconds(now) - nanoseconds(st.st_ctim) >= racy_window_ns;
    // The old entry goes before make_room runs: make_room might erase it and leave found dangling,
    // and emplace would not replace an entry that is still there.
    if (found != cache.end()) cache.erase(found);
    make_room(listing->entries.size());
    cache.emplace(host_dir, cached_listing{stamp_of(st), trusted, ++use_clock, listing});
    return listing;
}

void forget_listings() {
    cache.clear();
}

}  // namespace host::dos

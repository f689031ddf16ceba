// The listings of host directories, kept for the run, and their reads.
#include "platform/host/dos/naming/directory_listing.h"

#include <algorithm>
#include <climits>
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

static_assert(NAME_MAX <= UINT8_MAX, "a host name's length fits its entry");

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

long directory_listing::given_host(std::string_view name) const {
    if (!host_indexed) index_hosts();
    return by_host.find(name, [&](uint32_t i) { return host_name(entries[i]) == name; });
}

long directory_listing::given_dos(std::string_view name) const {
    return by_dos.find(name, [&](uint32_t i) { return dos_is(i, name); });
}

short_name directory_listing::dos_name(const listing_entry& entry) const {
    short_name name{{0}, 0};
    switch (static_cast<dos_kind>(entry.kind)) {
        case dos_kind::none:
            break;
        case dos_kind::plain:
            plain_name_of(host_name(entry), name);
            break;
        case dos_kind::alias:
            alias_with(stem_of(host_name(entry)), entry.number, name);
            break;
        case dos_kind::given:
            name = given_names.at(static_cast<uint32_t>(&entry - entries.data()));
            break;
    }
    return name;
}

bool directory_listing::dos_is(uint32_t index, std::string_view wanted) const {
    return dos_name(entries[index]).view() == wanted;
}

long directory_listing::find_host(std::string_view name) const {
    long index = given_host(name);
    return index >= 0 && entries[index].present ? index : -1;
}

long directory_listing::find_dos(std::string_view name) const {
    long index = given_dos(name);
    return index >= 0 && entries[index].present ? index : -1;
}

void directory_listing::rebuild(name_index& table, bool dos) {
    for (uint32_t i = 0; i < entries.size(); ++i) {
        if (!dos) {
            table.insert(host_name(entries[i]), i);
        } else if (has_dos_name(entries[i])) {
            table.insert(dos_name(entries[i]).view(), i);
        }
    }
}

namespace {

// Slots for count keys: three quarters full for a table made whole at
// once, two thirds when it grows, so that names added one by one rebuild
// it seldom.
std::size_t slots_for(std::size_t count, bool whole) {
    std::size_t slots = whole ? count * 4 / 3 + 64 : count * 3 / 2;
    return std::max<std::size_t>(64, (slots + 63) / 64 * 64);
}

}  // namespace

// Room in table for count keys; true when it had to grow (and holds every
// key already).
bool directory_listing::make_room(name_index& table, std::size_t count, bool dos, bool whole) {
    if (count * 4 <= table.slots() * 3 && !table.must_widen(entries.size())) return false;
    table.reset(slots_for(count, whole), entries.size());
    rebuild(table, dos);
    return true;
}

// The host-name index, made on the first look by host name: a listing
// that is only shown never needs it. During a read, the names new to it
// wait outside.
void directory_listing::index_hosts() const {
    std::size_t count = reading ? first_new : entries.size();
    by_host.reset(slots_for(count, true), entries.size());
    for (uint32_t i = 0; i < count; ++i)
        by_host.insert(host_name(entries[i]), i);
    host_indexed = true;
}

// Entries from first on into the host-name index.
void directory_listing::index_hosts_from(uint32_t first) {
    if (!host_indexed || make_room(by_host, entries.size(), false)) return;
    for (uint32_t i = first; i < entries.size(); ++i)
        by_host.insert(host_name(entries[i]), i);
}

uint32_t directory_listing::append(std::string_view name) {
    auto index = static_cast<uint32_t>(entries.size());
    listing_entry entry{names.add(name), 0, 1, 0, 0};
    entry.name_length = static_cast<uint8_t>(name.size());
    entries.push_back(entry);
    return index;
}

// The entry's DOS name as its kind: made from its host name where it can
// be, else kept as given.
void directory_listing::set_dos(uint32_t index, const short_name& name, dos_kind kind, uint32_t number) {
    listing_entry& entry = entries[index];
    entry.kind = static_cast<uint32_t>(kind);
    entry.number = number;
    if (kind == dos_kind::given) given_names[index] = name;
    ++dos_count;
}

// A wanted name: the kind that makes it, when one does.
void directory_listing::give(uint32_t index, const short_name& name) {
    std::string_view host = host_name(entries[index]);
    short_name made;
    dos_kind kind = dos_kind::given;
    uint32_t number = alias_number_in(name.view());
    if (plain_name_of(host, made) && made.view() == name.view()) {
        kind = dos_kind::plain;
        number = 0;
    } else if (number != 0) {
        alias_with(stem_of(host), number, made);
        if (made.view() == name.view()) kind = dos_kind::alias;
    }
    if (kind == dos_kind::given) number = 0;
    set_dos(index, name, kind, number);
    if (!make_room(by_dos, dos_count, true)) by_dos.insert(name.view(), index);
}

// The name to the entry when no entry holds it yet: one pass through the
// table finds the holder or the free slot that the name then takes.
bool directory_listing::give_if_free(uint32_t index, const short_name& name, dos_kind kind, uint32_t number) {
    make_room(by_dos, dos_count + 1, true);
    if (by_dos.find_or_insert(name.view(), index, [&](uint32_t i) { return dos_is(i, name.view()); }) >= 0)
        return false;
    set_dos(index, name, kind, number);
    return true;
}

// Names for the entries from first on, in their order: plain names first,
// so that an alias never takes a name a file really has; then aliases per
// counter, each past every name given before.
void directory_listing::name_new(uint32_t first) {
    short_name name;
    for (uint32_t index = first; index < entries.size(); ++index)
        if (plain_name_of(host_name(entries[index]), name)) give_if_free(index, name, dos_kind::plain, 0);
    for (uint32_t index = first; index < entries.size(); ++index) {
        if (has_dos_name(entries[index])) continue;
        alias_stem stem = stem_of(host_name(entries[index]));
        uint64_t key = stem.counter_key();
        uint32_t number = next_number(stem, key);
        for (; number <= last_alias_number; ++number) {
            alias_with(stem, number, name);
            if (give_if_free(index, name, dos_kind::alias, number)) break;
        }
        note_number(key, number + 1);
    }
}

// A counter not kept started at 1 and has given 1 at most: its first
// alias tells.
uint32_t directory_listing::next_number(const alias_stem& stem, uint64_t key) const {
    auto kept = numbers.find(key);
    if (kept != numbers.end()) return kept->second;
    short_name first;
    alias_with(stem, 1, first);
    return given_dos(first.view()) >= 0 ? 2 : 1;
}

void directory_listing::note_number(uint64_t key, uint32_t next) {
    if (next <= 2) return;
    uint32_t& kept = numbers.try_emplace(key, next).first->second;
    if (kept < next) kept = next;
}

uint32_t directory_listing::add(std::string_view name) {
    long known = given_host(name);
    if (known >= 0) {
        entries[known].present = true;
        return static_cast<uint32_t>(known);
    }
    uint32_t index = append(name);
    index_hosts_from(index);
    name_new(index);
    return index;
}

long directory_listing::add_as(std::string_view name, const short_name& wanted) {
    long known = given_host(name);
    if (known >= 0) {
        if (!dos_is(static_cast<uint32_t>(known), wanted.view())) return -1;
        entries[known].present = true;
        return known;
    }
    if (given_dos(wanted.view()) >= 0) return -1;
    uint32_t index = append(name);
    index_hosts_from(index);
    give(index, wanted);
    return index;
}

void directory_listing::remove(std::string_view name) {
    long index = given_host(name);
    if (index >= 0) entries[index].present = false;
}

void directory_listing::begin_read() {
    for (listing_entry& entry : entries)
        entry.present = false;
    first_new = static_cast<uint32_t>(entries.size());
    reading = true;
}

// New names wait at the end, out of the index: a read never sees a name
// twice.
void directory_listing::see(std::string_view name) {
    // Nothing to look up in a listing's first read.
    long known = first_new == 0 ? -1 : given_host(name);
    if (known >= 0) {
        entries[known].present = true;
    } else {
        append(name);
    }
}

// The new names are the last entries: in host-name order there, so that
// a first read lists the directory in that order. Room for all their DOS
// names is made at once, not table by doubled table.
void directory_listing::end_read() {
    reading = false;
    sort_by_host_name(entries, first_new, names);
    index_hosts_from(first_new);
    make_room(by_dos, dos_count + (entries.size() - first_new), true, true);
    name_new(first_new);
}

// A read that failed midway: the names it found new were never named, and
// are dropped again.
void directory_listing::abandon_read() {
    reading = false;
    if (first_new < entries.size()) {
        names.truncate(entries[first_new].name_offset);
        entries.resize(first_new);
    }
}

// What the listing takes while live, its counters' and given names'
// nodes about.
std::size_t directory_listing::memory_use() const {
    constexpr std::size_t node = 32;
    return sizeof *this + host_dir.capacity() + names.memory_use() +
           entries.capacity() * sizeof(listing_entry) + by_host.memory_use() + by_dos.memory_use() +
           (numbers.size() + given_names.size()) * node;
}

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

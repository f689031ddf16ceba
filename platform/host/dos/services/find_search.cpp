// Find first and next (4Eh, 4Fh) and the disk transfer area (1Ah, 2Fh).
//
// As in DOS, a search lives in the find record: its reserved bytes hold the
// drive, the pattern, the attributes, the number of the directory's listing
// and the position of the next entry. Any number of searches can be open at
// once and resumed in any order, and a copied record goes on from where it
// was copied. Positions in a listing never move (new names come after the
// old ones), so a search resumed after the directory changed neither skips
// nor repeats an entry; a name gone since is passed over.
#include "platform/host/dos/services/find_search.h"

#include <algorithm>
#include <cstring>

#include "platform/dos.h"
#include "platform/host/dos/linux/dos_time.h"
#include "platform/host/dos/linux/errno_to_dos.h"
#include "platform/host/dos/linux/host_calls.h"
#include "platform/host/dos/naming/change_trust.h"
#include "platform/host/dos/naming/dos_name.h"
#include "platform/host/dos/naming/path_resolution.h"
#include "platform/host/dos/services/console.h"
#include "platform/host/dos/services/critical_error.h"
#include "platform/host/dos/services/descriptions_ahead.h"
#include "platform/host/dos/services/drive_map.h"
#include "platform/host/dos/services/entry_descriptions.h"
#include "platform/host/dos/services/file_attributes.h"

namespace host::dos {

namespace {

constexpr uint8_t selective_bits = dos_attr::hidden | dos_attr::system | dos_attr::directory;

// Positions within a search: the volume label, ".", "..", then the listing.
constexpr uint32_t label_position = 0;
constexpr uint32_t dot_position = 1;
constexpr uint32_t dot_dot_position = 2;
constexpr uint32_t first_entry_position = 3;

// Offsets in the reserved bytes of the find record.
constexpr std::size_t at_drive = 0;
constexpr std::size_t at_pattern = 1;
constexpr std::size_t at_attr = 12;
constexpr std::size_t at_directory = 13;
constexpr std::size_t at_position = 17;
// The drive byte: the drive (1 = A) and whether the search is in its root
// (the same directory may be another drive's subdirectory).
constexpr uint8_t drive_bits = 0x7F;
constexpr uint8_t root_bit = 0x80;
static_assert(at_position + 4 == sizeof dos_find_record{}.reserved);

uint8_t default_dta[128];
void* dta = default_dta;
// The directory the last search returned, if it returned one, for a directory made
// under its name (a tree copy makes the namesake of what it found): its
// listing's number (0 for none) and entry.
uint32_t last_found_in = 0;
uint32_t last_found_entry = 0;
short_name last_found_name;  // what last_found_directory shows

void put32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}
uint32_t get32(const uint8_t* at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | at[i];
    return value;
}

// The label as find shows it: eight characters, a dot, the rest.
std::string label_as_name(const std::string& label) {
    if (label.size() <= 8) return label;
    return label.substr(0, 8) + "." + label.substr(8);
}

void fill_record(dos_find_record& record, uint8_t attr, time_t mtime, uint64_t size, std::string_view name) {
    record.attr = attr;
    // The record is packed and may lie anywhere: no references into it.
    uint16_t time, date;
    pack_dos_time(mtime, time, date);
    record.time = time;
    record.date = date;
    record.size = dos_size(size);
    std::memset(record.name, 0, sizeof record.name);
    std::memcpy(record.name, name.data(), name.size() < 12 ? name.size() : 12);
}

time_t mtime_of(const std::string& path) {
    struct stat st;
    return sys.stat(path.c_str(), &st) == 0 ? st.st_mtim.tv_sec : 0;
}

// The directory's own time: from its listing's stamp while that holds
// (a tree walk's searches show "." for every directory twice).
time_t directory_mtime(const directory_listing& listing) {
    return stamp_holds(listing) ? listing.stamp.mtime.tv_sec : mtime_of(listing.host_dir);
}

std::string parent_of(const std::string& host_dir) {
    std::size_t slash = host_dir.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : host_dir.substr(0, slash);
}

// The listing whose search began last and the listing its way down found
// it in: a tree walk's ".." comes right after its find first.
uint32_t searched_listing = 0;
uint32_t searched_listing_parent = 0;

// The parent's time, from the parent's listing's stamp while that holds,
// as "." has its own.
time_t parent_mtime(const directory_listing& listing) {
    std::string parent = parent_of(listing.host_dir);
    if (listing.number == searched_listing) {
        const directory_listing* known = listing_if_live(searched_listing_parent);
        if (known != nullptr && known->host_dir == parent && stamp_holds(*known))
            return known->stamp.mtime.tv_sec;
    }
    return mtime_of(parent);
}

// The one DOS name a pattern without wild cards stands for ("" when it has
// them): the fields without their padding.
std::string exact_name_of(const char (&pattern)[fcb_length]) {
    if (std::memchr(pattern, '?', fcb_length) != nullptr) return {};
    std::string_view base(pattern, 8), ext(pattern + 8, 3);
    std::string name(base.substr(0, base.find_last_not_of(' ') + 1));
    std::size_t ext_end = ext.find_last_not_of(' ');
    if (ext_end != std::string_view::npos) name.append(1, '.').append(ext.substr(0, ext_end + 1));
    return name;
}

bool matches(const char (&pattern)[fcb_length], std::string_view name) {
    char fcb[fcb_length];
    fcb_form(name, fcb);
    return fcb_match(pattern, fcb);
}

bool every_name(const char (&pattern)[fcb_length]) {
    return std::all_of(pattern, pattern + fcb_length, [](char c) { return c == '?'; });
}

// Whether a search with pattern describes the entry when it comes to it;
// its DOS name in dos. "*.*" matches every name: a tree walk's searches
// ask for nothing else.
bool searched(const directory_listing& listing, const listing_entry& entry, const char (&pattern)[fcb_length],
              short_name& dos) {
    if (!entry.present) return false;
    dos = listing.dos_name(entry);
    return dos.length != 0 && (every_name(pattern) || matches(pattern, dos.view()));
}

// The label, "." and ".." at their positions, when the search lets them
// through; false to go on.
bool fill_special(uint32_t position, const drive_state& drive, bool at_root, const directory_listing& listing,
                  const char (&pattern)[fcb_length], uint8_t attr, dos_find_record& record) {
    if (position == label_position) {
        if (!(attr & dos_attr::volume_label) || !at_root || drive.label.empty()) return false;
        std::string label = label_as_name(drive.label);
        if (!matches(pattern, label)) return false;
        fill_record(record, dos_attr::volume_label, directory_mtime(listing), 0, label);
        return true;
    }
    std::string_view name = position == dot_position ? "." : "..";
    if (at_root || !(attr & dos_attr::directory) || !matches(pattern, name)) return false;
    time_t mtime = position == dot_position ? directory_mtime(listing) : parent_mtime(listing);
    fill_record(record, dos_attr::directory, mtime, 0, name);
    return true;
}

enum class entry_kind { described, not_an_entry, failed };

// An entry as a search shows it: a link as what it leads to, when it may be
// followed; failed with the host's error code in error. A search by wild
// cards has the entries ahead of it described together.
entry_kind describe_entry(directory_listing& listing, int drive, int& dir_fd, uint32_t index,
                          const char (&pattern)[fcb_length], bool wild, file_info& info, int& error) {
    if (kept_description(listing, index, info)) return entry_kind::described;
    if (dir_fd < 0) dir_fd = directory_fd(listing);
    if (wild && look_ahead_wanted(listing, index))
        describe_ahead(
            listing, dir_fd, look_ahead(listing, index, [&](const listing_entry& entry) {
                // What is kept needs no second look (a tree size's
                // second pass over a directory).
                if (description_kept(listing, static_cast<uint32_t>(&entry - listing.entries.data())))
                    return false;
                // "*.*" needs no name made to be matched.
                short_name dos;
                return every_name(pattern) ? entry.present && directory_listing::has_dos_name(entry)
                                           : searched(listing, entry, pattern, dos);
            }));
    std::string_view name = listing.host_name(listing.entries[index]);
    if (!take_description(listing, dir_fd, index, info, error)) return entry_kind::failed;
    if (!info.is_link) {
        keep_description(listing, index, info);
        return entry_kind::described;
    }
    std::string path = listing.host_dir;
    if (path.back() != '/') path += '/';
    path.append(name);
    switch (use_of_link(drive, path, error)) {
        case link_use::not_an_entry:
            return entry_kind::not_an_entry;
        case link_use::failed:
            return entry_kind::failed;
        case link_use::follow:
            break;
    }
    return read_file_info(path, name, info, error) ? entry_kind::described : entry_kind::failed;
}

// Fills the record with the next entry from its position on that the
// pattern and the attributes let through. Only those entries are asked
// for their attributes and sizes, relative to the open directory.
outcome advance(directory_listing& listing, const drive_state& drive, dos_find_record& record) {
    bool at_root = (record.reserved[at_drive] & root_bit) != 0;
    char pattern[fcb_length];
    std::memcpy(pattern, record.reserved + at_pattern, fcb_length);
    uint8_t attr = record.reserved[at_attr];
    uint32_t position = get32(record.reserved + at_position);
    int dir_fd = -1;
    last_found_in = 0;
    // A name without wild cards is looked up, not searched for: the
    // directory may hold a hundred thousand names.
    std::string exact = exact_name_of(pattern);
    for (;; ++position) {
        if (position < first_entry_position) {
            if (fill_special(position, drive, at_root, listing, pattern, attr, record)) break;
            // A search for the label alone finds nothing else.
            if (attr == dos_attr::volume_label) return failure(dos_error::no_more_files);
            continue;
        }
        std::size_t index = position - first_entry_position;
        if (!exact.empty()) {
            long hit = listing.find_dos(exact);
            if (hit < 0 || static_cast<std::size_t>(hit) < index) return failure(dos_error::no_more_files);
            index = static_cast<std::size_t>(hit);
            position = static_cast<uint32_t>(index + first_entry_position);
        }
        if (index >= listing.entries.size()) return failure(dos_error::no_more_files);
        const listing_entry& entry = listing.entries[index];
        short_name dos;
        if (!searched(listing, entry, pattern, dos)) continue;
        file_info info;
        int error;
        int drive = (record.reserved[at_drive] & drive_bits) - 1;
        entry_kind kind = describe_entry(listing, drive, dir_fd, static_cast<uint32_t>(index), pattern,
                                         exact.empty(), info, error);
        if (kind == entry_kind::not_an_entry) continue;
        if (kind == entry_kind::failed) {
            // Gone since the listing was read: passed over, unless the
            // whole medium went (its root with it), which is a drive not
            // ready: passed over, every entry would make the walk of a
            // removed disk look like an empty directory. A disk that fails
            // to describe an entry is a device error too: taken for a
            // missing entry, it would drop the file from every walk.
            if (missing_on_the_way(error)) {
                outcome ready = check_drive_ready(drive);
                if (ready.error || ready.critical >= 0) return ready;
                continue;
            }
            return from_errno(error, static_cast<uint8_t>(drive), false, dos_error::no_more_files);
        }
        if ((info.attr & selective_bits & ~attr) != 0) continue;
        fill_record(record, info.attr, info.mtime, info.size, dos.view());
        last_found_in = info.is_directory ? listing.number : 0;
        last_found_entry = static_cast<uint32_t>(index);
        break;
    }
    put32(record.reserved + at_position, position + 1);
    return success();
}

outcome find_first(const char* path, uint8_t attr) {
    dos_location at;
    outcome o = resolve_dos_path(path, final_name::pattern, at);
    if (o.error || o.critical >= 0) return o;
    if (at.name.empty()) return failure(dos_error::path_not_found);
    char pattern[fcb_length];
    if (!fcb_pattern(at.name, pattern)) return failure(dos_error::file_not_found);

    auto& record = *static_cast<dos_find_record*>(dta);
    std::memset(record.reserved, 0, sizeof record.reserved);
    record.reserved[at_drive] = static_cast<uint8_t>((at.drive + 1) | (at.host.empty() ? root_bit : 0));
    std::memcpy(record.reserved + at_pattern, pattern, fcb_length);
    record.reserved[at_attr] = attr;
    put32(record.reserved + at_directory, at.listing->number);
    put32(record.reserved + at_position, label_position);
    search_started(*at.listing);
    searched_listing = at.listing->number;
    searched_listing_parent = at.parent_listing;
    return advance(*at.listing, drives[at.drive], record);
}

outcome find_next() {
    drain_changes();
    auto& record = *static_cast<dos_find_record*>(dta);
    directory_listing* listing = listing_numbered(get32(record.reserved + at_directory));
    int drive = (record.reserved[at_drive] & drive_bits) - 1;
    if (listing == nullptr || !drive_exists(drive)) return failure(dos_error::no_more_files);
    return advance(*listing, drives[drive], record);
}

}  // namespace

bool last_found_directory(const directory_listing*& listing, std::string_view& host_name,
                          std::string_view& dos_name) {
    const directory_listing* found = listing_numbered(last_found_in);
    if (found == nullptr) return false;
    const listing_entry& entry = found->entries[last_found_entry];
    listing = found;
    host_name = found->host_name(entry);
    last_found_name = found->dos_name(entry);
    dos_name = last_found_name.view();
    return true;
}

void forget_searches() {
    last_found_in = 0;
    searched_listing = 0;
    dta = default_dta;
}

}  // namespace host::dos

using namespace host::dos;

void dos_set_dta(void* area) {
    dta = area;
}
void* dos_get_dta() {
    return dta;
}

dos_result dos_find_first(const char* pattern, uint16_t attr) {
    note_disk_activity();
    return to_result(guarded([&] { return find_first(pattern, static_cast<uint8_t>(attr)); }));
}

dos_result dos_find_next() {
    note_disk_activity();
    return to_result(guarded([&] { return find_next(); }));
}

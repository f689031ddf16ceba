// Find first and next (4Eh, 4Fh) and the disk transfer area (1Ah, 2Fh).
//
// A search walks a listing of its directory taken at find first. The find
// record's reserved bytes carry the search: the drive, the pattern, the
// attributes, the number of the search and the position of the next entry,
// so that any number of records can be walked side by side and a copied
// record goes on from where it was copied. The host keeps the listings of
// the most recently used searches; a record whose search has been recycled
// has no more files.
#include <sys/stat.h>

#include <cstring>

#include "platform/dos.h"
#include "platform/host/dos/console.h"
#include "platform/host/dos/critical_error.h"
#include "platform/host/dos/dos_name.h"
#include "platform/host/dos/dos_time.h"
#include "platform/host/dos/drive_map.h"
#include "platform/host/dos/file_attributes.h"
#include "platform/host/dos/host_calls.h"
#include "platform/host/dos/path_resolution.h"

namespace host::dos {

namespace {

constexpr std::size_t search_slots = 64;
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
constexpr std::size_t at_search = 13;
constexpr std::size_t at_position = 17;

struct search {
    uint32_t number = 0;
    uint64_t last_use = 0;
    int drive = 0;
    std::string directory;
    std::vector<std::string> parent;  // host names of the directory's parent
    std::shared_ptr<const directory_listing> listing;
    std::string label;  // as a find shows it, empty for none
    bool dots = false;
};

search searches[search_slots];
uint32_t last_number = 0;
uint64_t use_clock = 0;

uint8_t default_dta[128];
void* dta = default_dta;

search& free_slot() {
    search* oldest = &searches[0];
    for (search& s : searches) {
        if (s.number == 0) return s;
        if (s.last_use < oldest->last_use) oldest = &s;
    }
    return *oldest;
}

search* search_numbered(uint32_t number) {
    if (number == 0) return nullptr;
    for (search& s : searches)
        if (s.number == number) return &s;
    return nullptr;
}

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
    pack_dos_time(mtime, record.time, record.date);
    record.size = dos_size(size);
    std::memset(record.name, 0, sizeof record.name);
    std::memcpy(record.name, name.data(), name.size() < 12 ? name.size() : 12);
}

time_t mtime_of(const std::string& path) {
    struct stat st;
    return sys.stat(path.c_str(), &st) == 0 ? st.st_mtim.tv_sec : 0;
}

bool matches(const char (&pattern)[fcb_length], std::string_view name) {
    char fcb[fcb_length];
    fcb_form(name, fcb);
    return fcb_match(pattern, fcb);
}

// Fills the record with the next entry from its position on that the
// pattern and the attributes let through.
outcome advance(search& s, dos_find_record& record) {
    char pattern[fcb_length];
    std::memcpy(pattern, record.reserved + at_pattern, fcb_length);
    uint8_t attr = record.reserved[at_attr];
    uint32_t position = get32(record.reserved + at_position);
    const directory_listing& listing = *s.listing;
    for (;; ++position) {
        if (position == label_position) {
            if ((attr & dos_attr::volume_label) && !s.label.empty() &&
                matches(pattern, label_as_name(s.label))) {
                fill_record(record, dos_attr::volume_label, mtime_of(s.directory), 0, label_as_name(s.label));
                break;
            }
            continue;
        }
        // A search for the label alone finds nothing else.
        if (attr == dos_attr::volume_label) return failure(dos_error::no_more_files);
        if (position == dot_position || position == dot_dot_position) {
            std::string_view name = position == dot_position ? "." : "..";
            if (s.dots && (attr & dos_attr::directory) && matches(pattern, name)) {
                std::string path =
                    position == dot_position ? s.directory : host_path_of(drives[s.drive], s.parent);
                fill_record(record, dos_attr::directory, mtime_of(path), 0, name);
                break;
            }
            continue;
        }
        std::size_t index = position - first_entry_position;
        if (index >= listing.entries.size()) return failure(dos_error::no_more_files);
        const listing_entry& entry = listing.entries[index];
        if (entry.dos.length == 0 || !matches(pattern, entry.dos.view())) continue;
        std::string_view host_name = listing.host_name(entry);
        std::string path = s.directory;
        if (path.back() != '/') path += '/';
        path += host_name;
        file_info info;
        int error;
        if (!read_file_info(path, host_name, info, error)) continue;  // gone since the listing was read
        if ((info.attr & selective_bits & ~attr) != 0) continue;
        fill_record(record, info.attr, info.mtime, info.size, entry.dos.view());
        break;
    }
    put32(record.reserved + at_position, position + 1);
    s.last_use = ++use_clock;
    return success();
}

outcome find_first(const char* path, uint8_t attr) {
    dos_location at;
    outcome o = resolve_dos_path(path, final_name::pattern, at);
    if (o.error || o.critical >= 0) return o;
    if (at.name.empty()) return failure(dos_error::path_not_found);
    char pattern[fcb_length];
    if (!fcb_pattern(at.name, pattern)) return failure(dos_error::file_not_found);

    search& s = free_slot();
    s.number = ++last_number;
    if (s.number == 0) s.number = ++last_number;
    s.drive = at.drive;
    s.directory = at.directory_path();
    s.parent = at.host;
    if (!s.parent.empty()) s.parent.pop_back();
    s.listing = at.listing;
    s.dots = !at.host.empty();
    s.label = at.host.empty() ? drives[at.drive].label : std::string{};

    auto& record = *static_cast<dos_find_record*>(dta);
    std::memset(record.reserved, 0, sizeof record.reserved);
    record.reserved[at_drive] = static_cast<uint8_t>(at.drive + 1);
    std::memcpy(record.reserved + at_pattern, pattern, fcb_length);
    record.reserved[at_attr] = attr;
    put32(record.reserved + at_search, s.number);
    put32(record.reserved + at_position, label_position);
    return advance(s, record);
}

outcome find_next() {
    auto& record = *static_cast<dos_find_record*>(dta);
    search* s = search_numbered(get32(record.reserved + at_search));
    if (s == nullptr) return failure(dos_error::no_more_files);
    outcome o = check_drive_ready(s->drive);
    if (o.error || o.critical >= 0) return o;
    return advance(*s, record);
}

}  // namespace

void forget_searches() {
    for (search& s : searches)
        s = search{};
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

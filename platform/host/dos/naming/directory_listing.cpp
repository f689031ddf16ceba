// A listing's entries: the names of one host directory, their indexes and
// the DOS names given to them.
#include "platform/host/dos/naming/directory_listing.h"

#include <algorithm>
#include <climits>

#include "platform/host/dos/naming/host_name_order.h"

namespace host::dos {

static_assert(NAME_MAX <= UINT8_MAX, "a host name's length fits its entry");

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
            known_plain_name(host_name(entry), name);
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

// Slots for count keys: for a table made whole at once, three quarters
// full with room for a sixteenth more (a thousand files copied into a
// directory of a hundred thousand add their names without making every
// name of it again for a bigger table), two thirds when it grows, so that
// names added one by one rebuild it seldom.
std::size_t slots_for(std::size_t count, bool whole) {
    std::size_t slots = whole ? (count + count / 16) * 4 / 3 + 64 : count * 3 / 2;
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

// The name to the entry when no entry holds it yet (-1), else the entry
// that holds it: one pass through the table finds the holder or the free
// slot that the name then takes.
long directory_listing::give_unless_held(uint32_t index, const short_name& name, dos_kind kind,
                                         uint32_t number) {
    make_room(by_dos, dos_count + 1, true);
    long holder =
        by_dos.find_or_insert(name.view(), index, [&](uint32_t i) { return dos_is(i, name.view()); });
    if (holder < 0) set_dos(index, name, kind, number);
    return holder;
}

// The next number worth trying once the alias of number was found held.
// Whichever stem it is the alias of, every number its counter tried in
// this naming gave a name that is taken now, and the same names as ours
// from number on (an alias with more digits shows less of both stems):
// stems that share their first characters meet a whole run of them, which
// is skipped in one step.
uint32_t directory_listing::past_held(long holder, uint32_t number, const naming_starts& starts) const {
    const listing_entry& entry = entries[static_cast<uint32_t>(holder)];
    if (static_cast<dos_kind>(entry.kind) != dos_kind::alias || entry.number != number) return number + 1;
    alias_stem stem = stem_of(host_name(entry));
    uint64_t key = stem.counter_key();
    auto start = starts.find(key);
    auto counter = numbers.find(key);
    if (start == starts.end() || !(start->second.stem == stem) || start->second.number > number ||
        counter == numbers.end())
        return number + 1;
    return std::max(number + 1, std::min(counter->second, last_alias_number + 1));
}

// Two stems of one counter key (the key is a hash) share its counter:
// what it tried is then no one stem's, and nothing is skipped by it.
void directory_listing::note_start(naming_starts& starts, uint64_t key, const alias_stem& stem,
                                   uint32_t number) const {
    auto [start, fresh] = starts.try_emplace(key, naming_start{number, stem});
    if (!fresh && !(start->second.stem == stem)) start->second.number = last_alias_number + 1;
}

// Names for the entries from first on, in their order: plain names first,
// so that an alias never takes a name a file really has; then aliases per
// counter, each past every name given before.
void directory_listing::name_new(uint32_t first) {
    short_name name;
    for (uint32_t index = first; index < entries.size(); ++index)
        if (plain_name_of(host_name(entries[index]), name)) give_unless_held(index, name, dos_kind::plain, 0);
    naming_starts starts;  // the number each counter past 2 started from in this naming
    for (uint32_t index = first; index < entries.size(); ++index) {
        if (has_dos_name(entries[index])) continue;
        alias_stem stem = stem_of(host_name(entries[index]));
        uint64_t key = stem.counter_key();
        uint32_t start = next_number(stem, key);
        uint32_t number = start;
        while (number <= last_alias_number) {
            alias_with(stem, number, name);
            long holder = give_unless_held(index, name, dos_kind::alias, number);
            if (holder < 0) break;
            number = past_held(holder, number, starts);
        }
        note_number(key, number + 1);
        if (number + 1 > 2) note_start(starts, key, stem, start);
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

}  // namespace host::dos

#include "platform/host/dos/services/descriptions_ahead.h"

#include <algorithm>
#include <string_view>

#include "platform/host/dos/linux/dos_time.h"
#include "platform/host/dos/services/batch_description.h"
#include "platform/host/dos/services/entry_descriptions.h"

namespace host::dos {

namespace {

// How long a description made ahead is handed out: long enough for a
// search to go through a thousand entries on a busy machine, short
// enough that a walk that went away into a subtree for longer describes
// the rest of the directory again.
constexpr int64_t lifetime_ns = 50'000'000;

struct look {
    uint32_t listing = 0;  // its number; 0 for a free place
    timespec made{};
    std::size_t first = 0, end = 0;
    std::vector<uint32_t> indexes;  // ascending
    std::vector<entry_reading> readings;
};

// A walk through a tree holds searches of a few directories at once.
constexpr std::size_t kept_looks = 4;
look looks[kept_looks];

int64_t nanoseconds(const timespec& t) {
    return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

bool fresh(const look& l) {
    return nanoseconds(host_clock_now()) - nanoseconds(l.made) < lifetime_ns;
}

void drop(look& l) {
    l = look{};
}

look* look_covering(const directory_listing& listing, std::size_t index) {
    for (look& l : looks) {
        if (l.listing != listing.number || index < l.first || index >= l.end) continue;
        if (fresh(l)) return &l;
        drop(l);
        return nullptr;
    }
    return nullptr;
}

// The place for a new look: a free one, else one that is no longer
// handed out, else one that describes nothing, else the oldest.
look& place_for_a_look() {
    look* best = &looks[0];
    auto rank = [](const look& l) { return l.listing == 0 ? 0 : !fresh(l) ? 1 : l.readings.empty() ? 2 : 3; };
    for (look& l : looks) {
        if (rank(l) < rank(*best) ||
            (rank(l) == rank(*best) && nanoseconds(l.made) < nanoseconds(best->made)))
            best = &l;
    }
    drop(*best);
    return *best;
}

// What the store of entry descriptions may keep goes there, as any
// description does, and is kept until an event names its entry (or the
// watch no longer vouches for the directory); the look keeps the rest
// (directories, links, files of several links, a directory no watch
// vouches for), for its short while.
void hand_to_the_store(const directory_listing& listing, look& l) {
    std::size_t left = 0;
    for (std::size_t i = 0; i < l.indexes.size(); ++i) {
        const entry_reading& reading = l.readings[i];
        file_info kept;
        if (reading.found && !reading.info.is_link) {
            keep_description(listing, l.indexes[i], reading.info);
            if (kept_description(listing, l.indexes[i], kept)) continue;
        }
        l.indexes[left] = l.indexes[i];
        l.readings[left] = reading;
        ++left;
    }
    l.indexes.resize(left);
    l.readings.resize(left);
}

}  // namespace

bool look_ahead_wanted(const directory_listing& listing, std::size_t index) {
    return listing.entries.size() - index >= least_described_ahead &&
           description_threads(most_described_ahead) > 1 && look_covering(listing, index) == nullptr;
}

void describe_ahead(const directory_listing& listing, int dir_fd, entries_ahead ahead) {
    search_started(listing);
    look& l = place_for_a_look();
    l.listing = listing.number;
    l.made = host_clock_now();
    l.first = ahead.first;
    l.end = ahead.end;
    bool worth_it =
        ahead.indexes.size() >= least_described_ahead && description_threads(ahead.indexes.size()) > 1;
    if (!worth_it || dir_fd < 0) return;
    std::vector<std::string_view> names;
    names.reserve(ahead.indexes.size());
    for (uint32_t index : ahead.indexes) {
        std::string_view name = listing.host_name(listing.entries[index]);
        if (!described_at(dir_fd, name)) return;
        names.push_back(name);
    }
    l.readings.resize(names.size());
    describe_entries(dir_fd, names.data(), names.size(), l.readings.data());
    l.indexes = std::move(ahead.indexes);
    hand_to_the_store(listing, l);
}

bool take_description(const directory_listing& listing, int dir_fd, std::size_t index, file_info& info,
                      int& error) {
    if (look* l = look_covering(listing, index)) {
        auto at = std::lower_bound(l->indexes.begin(), l->indexes.end(), index);
        if (at != l->indexes.end() && *at == index) {
            const entry_reading& reading = l->readings[static_cast<std::size_t>(at - l->indexes.begin())];
            info = reading.info;
            error = reading.error;
            bool found = reading.found;
            // Searches go forward: the last one handed out frees the rest.
            if (at + 1 == l->indexes.end()) drop(*l);
            return found;
        }
    }
    return read_file_info_at(dir_fd, listing.host_dir, listing.host_name(listing.entries[index]), info,
                             error);
}

void search_started(const directory_listing& listing) {
    for (look& l : looks)
        if (l.listing == listing.number) drop(l);
}

void forget_descriptions_ahead() {
    for (look& l : looks)
        drop(l);
}

}  // namespace host::dos

#include "platform/host/dos/services/descriptions_ahead.h"

#include <algorithm>
#include <memory>
#include <string_view>

#include "platform/host/dos/linux/dos_time.h"
#include "platform/host/dos/naming/change_trust.h"
#include "platform/host/dos/services/batch_description.h"
#include "platform/host/dos/services/entry_descriptions.h"

namespace host::dos {

namespace {

// How long a description made ahead is handed out on a directory no watch
// vouches for: long enough for a search to go through a thousand entries
// on a busy machine, short enough that a walk that went away into a
// subtree for longer describes the rest of the directory again. Where the
// watch has vouched since the look was made, its events say which entries
// changed, and a look lasts until it ends otherwise.
constexpr int64_t lifetime_ns = 50'000'000;

struct look {
    uint32_t listing = 0;  // its number; 0 for a free place
    timespec made{};
    bool watched = false;  // the listing was vouched for when it was made
    std::size_t first = 0, end = 0;
    std::vector<uint32_t> indexes;             // ascending
    std::unique_ptr<description_batch> batch;  // for the indexes, in their order
    std::vector<bool> forgotten;               // an event named the entry since
    std::size_t asked = 0;                     // the places before it the search came to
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

// What the helpers finished of a directory a watch vouches for, and the
// search never came to, is kept (keep_description) as if handed out. An
// event queued after such a description was made was either drained
// already, and forgot it here, or is drained later, and forgets it there;
// so what a search left when its look ended (its while over, a find first
// of the listing, its place taken) is not described again.
void keep_finished(look& l) {
    const directory_listing* listing = l.batch ? listing_if_live(l.listing) : nullptr;
    if (listing == nullptr || !vouched_for(*listing)) return;
    for (std::size_t place = l.asked; place < l.indexes.size(); ++place) {
        if (l.forgotten[place] || !l.batch->finished(place)) continue;
        const entry_reading reading = l.batch->reading(place);
        if (!reading.found) continue;
        remember_reading(reading);
        keep_description(*listing, l.indexes[place], reading.info);
    }
}

void drop(look& l) {
    keep_finished(l);
    l = look{};
}

look* look_covering(const directory_listing& listing, std::size_t index) {
    for (look& l : looks) {
        if (l.listing != listing.number || index < l.first || index >= l.end) continue;
        // A watch released or ended since drops the look with it.
        if ((l.watched && vouched_for(listing)) || fresh(l)) return &l;
        drop(l);
        return nullptr;
    }
    return nullptr;
}

// The place for a new look: a free one, else one that is no longer
// handed out, else one that describes nothing, else the oldest.
look& place_for_a_look() {
    look* best = &looks[0];
    auto rank = [](const look& l) { return l.listing == 0 ? 0 : !fresh(l) ? 1 : !l.batch ? 2 : 3; };
    for (look& l : looks) {
        if (rank(l) < rank(*best) ||
            (rank(l) == rank(*best) && nanoseconds(l.made) < nanoseconds(best->made)))
            best = &l;
    }
    drop(*best);
    return *best;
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
    l.watched = vouched_for(listing);
    l.first = ahead.first;
    l.end = ahead.end;
    bool worth_it =
        ahead.indexes.size() >= least_described_ahead && description_threads(ahead.indexes.size()) > 1;
    if (!worth_it || dir_fd < 0) return;
    auto name_of = [&](std::size_t i) { return listing.host_name(listing.entries[ahead.indexes[i]]); };
    for (std::size_t i = 0; i < ahead.indexes.size(); ++i)
        if (!described_at(dir_fd, name_of(i))) return;
    auto batch = std::make_unique<description_batch>(dir_fd, ahead.indexes.size(), name_of);
    // Described on this thread alone, the entries would only be described
    // as one by one, with more to keep.
    if (!batch->side_by_side()) return;
    l.batch = std::move(batch);
    l.forgotten.assign(ahead.indexes.size(), false);
    l.indexes = std::move(ahead.indexes);
}

bool take_description(const directory_listing& listing, int dir_fd, std::size_t index, file_info& info,
                      int& error) {
    if (look* l = look_covering(listing, index); l != nullptr && l->batch) {
        auto at = std::lower_bound(l->indexes.begin(), l->indexes.end(), index);
        std::size_t place = static_cast<std::size_t>(at - l->indexes.begin());
        if (at != l->indexes.end() && *at == index && !l->forgotten[place]) {
            const entry_reading reading = l->batch->reading(place);
            l->asked = place + 1;
            remember_reading(reading);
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

void forget_description_ahead(uint32_t number, uint32_t index) {
    for (look& l : looks) {
        if (l.listing != number || !l.batch) continue;
        auto at = std::lower_bound(l.indexes.begin(), l.indexes.end(), index);
        if (at != l.indexes.end() && *at == index)
            l.forgotten[static_cast<std::size_t>(at - l.indexes.begin())] = true;
    }
}

void search_started(const directory_listing& listing) {
    for (look& l : looks)
        if (l.listing == listing.number) drop(l);
}

void forget_descriptions_ahead(uint32_t number) {
    for (look& l : looks)
        if (l.listing == number) l = look{};
}

void forget_descriptions_ahead() {
    for (look& l : looks)
        l = look{};
}

}  // namespace host::dos

// Descriptions made ahead for a search through a big listing. When a
// search comes to an entry that nothing described ahead covers and many
// entries that it lets through lie ahead, those are described at once
// (describe_entries) and handed out as the search comes to them.
//
// The helpers describe the entries while the search hands out those they
// have done. A description made ahead is handed out only while it is still
// what the search would have found: within the listing it was made for,
// unless an event of the directory's watch named the entry since, never
// to a search that started after it was made (each find first begins
// afresh), and, on a directory that no watch vouches for, no later than a
// short while after it was made. There, a file that another program
// changes within that while races the reading of its directory, as it does
// on any system that reads a directory and then its entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/host/dos/naming/directory_listing.h"
#include "platform/host/dos/services/file_attributes.h"

namespace host::dos {

// The entries of a listing from first on that a search will ask for, as
// far as one look ahead reaches (end: the first entry not looked at).
struct entries_ahead {
    std::size_t first = 0;
    std::size_t end = 0;
    std::vector<uint32_t> indexes;
};

// A look ahead describes at most this many entries and looks at no more
// than most_looked_at; with fewer than least_described to describe, the
// entries it looked at are described one by one.
constexpr std::size_t most_described_ahead = 1024;
constexpr std::size_t most_looked_at = 4 * most_described_ahead;
constexpr std::size_t least_described_ahead = 64;

template <class Searched>
entries_ahead look_ahead(const directory_listing& listing, std::size_t first, Searched searched) {
    entries_ahead ahead;
    ahead.first = first;
    std::size_t end = std::min(listing.entries.size(), first + most_looked_at);
    std::size_t i = first;
    for (; i < end && ahead.indexes.size() < most_described_ahead; ++i)
        if (searched(listing.entries[i])) ahead.indexes.push_back(static_cast<uint32_t>(i));
    ahead.end = i;
    return ahead;
}

// Whether a search at the entry at index should look ahead: enough entries
// follow it, no look covers it, and entries described together can be had
// here (several processors, no faults planned by a test).
bool look_ahead_wanted(const directory_listing& listing, std::size_t index);
// Describes the entries ahead (when they are enough, and the listing's
// directory is open as dir_fd) and keeps them for the listing.
void describe_ahead(const directory_listing& listing, int dir_fd, entries_ahead ahead);
// The entry at index as read_file_info_at describes it: from what was
// described ahead when that still holds, else described now.
bool take_description(const directory_listing& listing, int dir_fd, std::size_t index, file_info& info,
                      int& error);
// A new search of the listing begins: nothing described before it is
// handed out to it (what the helpers finished of a watched directory is
// kept, see entry_descriptions.h, so it is not described again).
void search_started(const directory_listing& listing);
// An event named the entry: what was described of it ahead is not handed
// out.
void forget_description_ahead(uint32_t number, uint32_t index);
// The listing is no longer vouched for (its watch released or ended), or
// nothing is: what was described ahead is neither handed out nor kept.
void forget_descriptions_ahead(uint32_t number);
void forget_descriptions_ahead();

}  // namespace host::dos

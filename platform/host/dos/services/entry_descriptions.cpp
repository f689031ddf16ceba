// The kept descriptions of listing entries, per listing, in a compact form.
#include "platform/host/dos/services/entry_descriptions.h"

#include <list>
#include <vector>

#include "platform/host/dos/naming/change_trust.h"
#include "platform/host/dos/services/descriptions_ahead.h"

namespace host::dos {

namespace {

// A tree walk of a million files must not keep a million descriptions:
// past this many, the listings used least recently lose theirs.
constexpr std::size_t most_kept = 200000;

// A slot with flags 0 holds nothing: resizing for a high index leaves such slots below it.
enum kept_flags : uint8_t { is_kept = 1, regular = 2, stored_there = 4 };

// Holds no directory, link or link-count field, because keep_description turns away every entry
// where these would differ from what kept_description fills in.
struct kept_entry {
    uint64_t size;
    int64_t mtime;
    uint32_t mode;
    uint8_t attr;
    uint8_t flags;
};

struct listing_descriptions {
    std::vector<kept_entry> entries;  // by entry index
    // Slots with is_kept set, not entries.size(); total is the sum of these counts over all
    // listings.
    std::size_t count = 0;
    bool in_recent = false;
    // Meaningful only while in_recent is true. It survives a resize of by_number, since list nodes
    // do not move.
    std::list<uint32_t>::iterator recent;
};

std::vector<listing_descriptions> by_number;  // by listing number - 1
std::list<uint32_t> recent;                   // listing numbers, the most recently used first
std::size_t total = 0;

// The pointer holds only until by_number grows or is cleared.
listing_descriptions* descriptions_of(uint32_t number) {
    if (number == 0 || number > by_number.size()) return nullptr;
    return &by_number[number - 1];
}

// The count and the list node must be given up before the reset wipes them. The emptied slot
// stays, so that later numbers keep their places.
void drop(uint32_t number) {
    listing_descriptions* d = descriptions_of(number);
    if (d == nullptr) return;
    total -= d->count;
    if (d->in_recent) recent.erase(d->recent);
    *d = listing_descriptions{};
}

void touch(uint32_t number, listing_descriptions& d) {
    if (d.in_recent) {
        // Relinks the node without a new allocation, so d.recent stays valid.
        if (d.recent != recent.begin()) recent.splice(recent.begin(), recent, d.recent);
    } else {
        recent.push_front(number);
        d.recent = recent.begin();
        d.in_recent = true;
    }
}

}  // namespace

bool description_kept(const directory_listing& listing, uint32_t index) {
    const listing_descriptions* d = descriptions_of(listing.number);
    return d != nullptr && index < d->entries.size() && (d->entries[index].flags & is_kept) != 0;
}

bool kept_description(const directory_listing& listing, uint32_t index, file_info& info) {
    listing_descriptions* d = descriptions_of(listing.number);
    if (d == nullptr || index >= d->entries.size() || !(d->entries[index].flags & is_kept)) return false;
    // One entry asked for is enough to lose the whole listing's descriptions, as the doubt covers
    // the directory.
    if (!vouched_for(listing)) {
        drop(listing.number);
        return false;
    }
    const kept_entry& k = d->entries[index];
    info.is_directory = false;
    info.is_regular = (k.flags & regular) != 0;
    info.size = k.size;
    info.mtime = static_cast<time_t>(k.mtime);
    info.mode = k.mode;
    info.attr = k.attr;
    info.stored = (k.flags & stored_there) != 0;
    info.is_link = false;
    info.links = 1;
    touch(listing.number, *d);
    return true;
}

void keep_description(const directory_listing& listing, uint32_t index, const file_info& info) {
    if (info.is_directory || info.is_link || info.links != 1 || !vouched_for(listing)) return;
    if (by_number.size() < listing.number) by_number.resize(listing.number);
    listing_descriptions& d = by_number[listing.number - 1];
    // As far as the entries described: the panel's read of a directory of
    // a hundred thousand describes its first thousand.
    if (d.entries.size() <= index) d.entries.resize(index + 1);
    kept_entry& k = d.entries[index];
    // An entry described again is overwritten but not counted twice.
    if (!(k.flags & is_kept)) {
        ++d.count;
        ++total;
    }
    k = {info.size, static_cast<int64_t>(info.mtime), static_cast<uint32_t>(info.mode), info.attr,
         static_cast<uint8_t>(is_kept | (info.is_regular ? regular : 0) | (info.stored ? stored_there : 0))};
    touch(listing.number, d);
    // touch has just put this listing in front, so finding it at the back means no other is left;
    // a single listing may therefore exceed the limit. With 200001 kept and 500 of them in the
    // last listing, one drop leaves 199501.
    while (total > most_kept && recent.back() != listing.number)
        drop(recent.back());
}

bool describe_location(const dos_location& at, file_info& info, int& error, bool stored) {
    long index = at.listing != nullptr ? at.listing->find_host(at.host_name) : -1;
    if (index >= 0 && kept_description(*at.listing, static_cast<uint32_t>(index), info)) return true;
    if (!at.final_seen) return read_file_info(at.path(), at.host_name, info, error, stored);
    read_seen_file_info(at.path(), at.final_stat, at.host_name, info, stored);
    info.is_link = false;  // seen as no link
    // Without stored, attr holds only the defaults: a file stored as hidden would be kept as
    // merely archived, and later searches would show that.
    if (index >= 0 && stored) keep_description(*at.listing, static_cast<uint32_t>(index), info);
    return true;
}

// Clearing the flags makes a second event for the same entry return early, so the counts drop
// once. The listing keeps its place in recent even at count 0.
void forget_description(uint32_t number, uint32_t index) {
    forget_description_ahead(number, index);
    listing_descriptions* d = descriptions_of(number);
    if (d == nullptr || index >= d->entries.size() || !(d->entries[index].flags & is_kept)) return;
    d->entries[index].flags = 0;
    --d->count;
    --total;
}

void forget_descriptions(uint32_t number) {
    forget_descriptions_ahead(number);
    drop(number);
}

// All three go together: the listings hold iterators into recent, and total must match their
// counts.
void forget_all_descriptions() {
    forget_descriptions_ahead();
    by_number.clear();
    recent.clear();
    total = 0;
}

}  // namespace host::dos

// Host names in byte order, fast for a first listing of a hundred thousand.
#include "platform/host/dos/naming/host_name_order.h"

#include <algorithm>
#include <cstdint>

namespace host::dos {

namespace {

constexpr int prefix_bits = 22;
constexpr std::size_t most_packed = prefix_bits / 2;  // bytes, two bits each at the least

// How the first bytes of the names after the ones they all share are held
// in 22 bits: each byte as its place above the lowest byte seen there (0
// past a name's end, which orders a shorter name first), in as few bits as
// the range of the bytes seen needs, so that as many bytes are held as fit.
// The number orders as the bytes do.
struct prefix_packing {
    std::size_t skip = 0;   // bytes every name starts with
    std::size_t count = 0;  // bytes held
    int width = 8;          // bits a byte
    unsigned lowest = 0;

    uint32_t of(std::string_view name) const {
        uint32_t prefix = 0;
        for (std::size_t i = skip; i < skip + count; ++i) {
            uint32_t place = i < name.size() ? static_cast<unsigned char>(name[i]) - lowest + 1 : 0;
            prefix = prefix << width | place;
        }
        return prefix;
    }
};

int bits_for(unsigned values) {
    int bits = 0;
    while ((1u << bits) < values)
        ++bits;
    return bits;
}

// The bytes every name from from to to starts with; of the first known
// bytes, those the names have are known to be alike.
template <class Iterator, class Name>
std::size_t shared_start(Iterator from, Iterator to, Name host_name, std::size_t known) {
    if (from == to) return 0;
    std::string_view first = host_name(*from);
    std::size_t shared = first.size();
    for (auto e = from + 1; e != to && shared != 0; ++e) {
        std::string_view name = host_name(*e);
        std::size_t limit = std::min(shared, name.size());
        std::size_t same = std::min(known, limit);
        shared = static_cast<std::size_t>(
            std::mismatch(first.begin() + same, first.begin() + limit, name.begin() + same).first -
            first.begin());
    }
    return shared;
}

// The packing that holds the most bytes of these names: the bytes that
// differ from the first name on (the first known of them are shared).
template <class Iterator, class Name>
prefix_packing packing_for(Iterator from, Iterator to, Name host_name, std::size_t known = 0) {
    prefix_packing packing;
    packing.skip = shared_start(from, to, host_name, known);
    unsigned low[most_packed], high[most_packed];
    std::fill(std::begin(low), std::end(low), 0xFFu);
    std::fill(std::begin(high), std::end(high), 0u);
    for (auto e = from; e != to; ++e) {
        std::string_view name = host_name(*e);
        for (std::size_t i = 0; i < most_packed && packing.skip + i < name.size(); ++i) {
            unsigned byte = static_cast<unsigned char>(name[packing.skip + i]);
            low[i] = std::min(low[i], byte);
            high[i] = std::max(high[i], byte);
        }
    }
    unsigned lowest = 0xFF, highest = 0;
    for (std::size_t count = 1; count <= most_packed; ++count) {
        lowest = std::min(lowest, low[count - 1]);
        highest = std::max(highest, high[count - 1]);
        // Past every name's end from here on: nothing more to hold.
        if (lowest > highest) break;
        int width = bits_for(highest - lowest + 2);
        if (static_cast<std::size_t>(width) * count > prefix_bits) break;
        packing.count = count;
        packing.width = width;
        packing.lowest = lowest;
    }
    return packing;
}

// While the new entries are sorted they have no DOS name yet: the bits of
// its kind and number hold the name's first bytes.
constexpr int number_bits = 20;
void hold_prefix(listing_entry& entry, uint32_t prefix) {
    entry.kind = prefix >> number_bits;
    entry.number = prefix & ((1u << number_bits) - 1);
}
uint32_t held_prefix(const listing_entry& entry) {
    return static_cast<uint32_t>(entry.kind) << number_bits | entry.number;
}

constexpr int radix_bits = 8;
constexpr std::size_t buckets = std::size_t{1} << radix_bits;

std::size_t bucket_of(const listing_entry& entry, int shift) {
    return (held_prefix(entry) >> shift) & (buckets - 1);
}

// The entries put in the order of their held numbers' bits from shift up,
// in place: each bucket's share counted, then every entry swapped straight
// into its bucket. Where each bucket starts goes to start.
void spread(listing_entry* first, listing_entry* last, int shift, uint32_t (&start)[buckets + 1]) {
    uint32_t next[buckets] = {};
    for (listing_entry* e = first; e != last; ++e)
        ++next[bucket_of(*e, shift)];
    start[0] = 0;
    for (std::size_t b = 0; b < buckets; ++b) {
        start[b + 1] = start[b] + next[b];
        next[b] = start[b];
    }
    for (std::size_t b = 0; b < buckets; ++b) {
        while (next[b] < start[b + 1]) {
            listing_entry& entry = first[next[b]];
            std::size_t home = bucket_of(entry, shift);
            if (home == b) {
                ++next[b];
            } else {
                std::swap(entry, first[next[home]++]);
            }
        }
    }
}

// The entries in the order of their host names: by numbers held that pack
// the bytes after the ones they share, 8 bits at a time, then within each
// run of equal numbers by the bytes after those, packed anew, until few
// entries are left to compare (their texts only where the numbers are
// equal). Names that differ only late (e0.dat to e99999.dat share a start,
// and their first three bytes after it leave a hundred names alike) are so
// put in order without comparing texts.
template <class Name>
class held_sort {
public:
    held_sort(Name host_name, std::size_t skip) : host_name_(host_name), skip_(skip) {}

    // The entries, whose first known bytes are alike, packed after them
    // and sorted.
    void by_packing(listing_entry* first, listing_entry* last, std::size_t known) {
        prefix_packing packing = packing_for(first, last, host_name_, known);
        if (packing.count == 0) {
            by_text(first, last);
            return;
        }
        for (listing_entry* e = first; e != last; ++e)
            hold_prefix(*e, packing.of(host_name_(*e)));
        int held_bits = static_cast<int>(packing.count) * packing.width;
        by_held(first, last, std::max(0, held_bits - radix_bits), packing.skip + packing.count);
    }

private:
    static constexpr std::ptrdiff_t few = 32;

    void by_text(listing_entry* first, listing_entry* last) {
        std::sort(first, last, [this](const listing_entry& a, const listing_entry& b) {
            uint32_t pa = held_prefix(a), pb = held_prefix(b);
            if (pa != pb) return pa < pb;
            return host_name_(a).substr(skip_) < host_name_(b).substr(skip_);
        });
    }

    // By the held numbers' bits from shift down; known: the bytes the
    // entries of one number share.
    void by_held(listing_entry* first, listing_entry* last, int shift, std::size_t known) {
        if (last - first <= few) {
            by_text(first, last);
            return;
        }
        if (shift < 0) {
            by_packing(first, last, known);
            return;
        }
        uint32_t start[buckets + 1];
        spread(first, last, shift, start);
        int next_shift = shift == 0 ? -1 : std::max(0, shift - radix_bits);
        for (std::size_t b = 0; b < buckets; ++b)
            if (start[b + 1] - start[b] > 1)
                by_held(first + start[b], first + start[b + 1], next_shift, known);
    }

    Name host_name_;
    std::size_t skip_;  // the bytes every name starts with
};

}  // namespace

// A hundred thousand names sort several times faster by their first bytes
// held as a number in the entries themselves (most names differ there),
// with the texts compared only where those are equal, than by comparing
// the texts, which lie scattered through the names. The bytes that every
// name starts with are passed over and the bytes after them packed
// (file000000.txt on share "file0", and their next five digits fit four
// bits each), so that the number holds the bytes that differ, and the
// numbers sort by their bits, with no comparisons. Sorted in place: a
// second array would be the read's largest piece of memory.
void sort_by_host_name(std::vector<listing_entry>& entries, std::size_t first, const name_store& names) {
    auto host_name = [&names](const listing_entry& entry) {
        return names.at(entry.name_offset, entry.name_length);
    };
    auto from = entries.begin() + static_cast<std::ptrdiff_t>(first);
    std::size_t skip = shared_start(from, entries.end(), host_name, 0);
    held_sort<decltype(host_name)>(host_name, skip)
        .by_packing(entries.data() + first, entries.data() + entries.size(), skip);
    for (auto e = from; e != entries.end(); ++e)
        hold_prefix(*e, 0);
}

}  // namespace host::dos

// Host names in byte order, fast for a first listing of a hundred thousand.
#include "platform/host/dos/naming/host_name_order.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

namespace host::dos {

namespace {

constexpr int prefix_bits = 22;
constexpr std::size_t most_packed = prefix_bits / 2;  // bytes, two bits each at the least

// How the first bytes of the names after the ones they all share are held
// in 22 bits: each byte as its place above the lowest byte seen at that
// place (0 past a name's end, which orders a shorter name first), in as
// few bits as the range of the bytes seen there needs, so that as many
// bytes are held as fit. The number orders as the bytes do.
struct prefix_packing {
    std::size_t skip = 0;   // bytes every name starts with
    std::size_t count = 0;  // bytes held
    int bits = 0;           // of all of them
    int width[most_packed] = {};
    unsigned lowest[most_packed] = {};

    uint32_t of(std::string_view name) const {
        uint32_t prefix = 0;
        for (std::size_t i = 0; i < count; ++i) {
            std::size_t at = skip + i;
            uint32_t place = at < name.size() ? static_cast<unsigned char>(name[at]) - lowest[i] + 1 : 0;
            prefix = prefix << width[i] | place;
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

// The lowest and highest byte of the names at the places from begin to
// end after skip.
template <class Iterator, class Name>
void note_byte_ranges(Iterator from, Iterator to, Name host_name, std::size_t skip, std::size_t begin,
                      std::size_t end, unsigned (&low)[most_packed], unsigned (&high)[most_packed]) {
    for (auto e = from; e != to; ++e) {
        std::string_view name = host_name(*e);
        for (std::size_t i = begin; i < end && skip + i < name.size(); ++i) {
            unsigned byte = static_cast<unsigned char>(name[skip + i]);
            low[i] = std::min(low[i], byte);
            high[i] = std::max(high[i], byte);
        }
    }
}

// As many of the first looked places as fit the bits, each in the width
// its range needs; how many.
std::size_t fit_places(prefix_packing& packing, const unsigned (&low)[most_packed],
                       const unsigned (&high)[most_packed], std::size_t looked) {
    packing.count = 0;
    packing.bits = 0;
    for (std::size_t i = 0; i < looked; ++i) {
        // Past every name's end from here on: nothing more to hold.
        if (low[i] > high[i]) break;
        int width = bits_for(high[i] - low[i] + 2);
        if (packing.bits + width > prefix_bits) break;
        packing.width[i] = width;
        packing.lowest[i] = low[i];
        packing.bits += width;
        packing.count = i + 1;
    }
    return packing.count;
}

// The packing that holds the most bytes of these names: the bytes that
// differ from the first name on (the first known of them are shared).
template <class Iterator, class Name>
prefix_packing packing_for(Iterator from, Iterator to, Name host_name, std::size_t known) {
    constexpr std::size_t first_looked = 5;
    prefix_packing packing;
    packing.skip = shared_start(from, to, host_name, known);
    unsigned low[most_packed], high[most_packed];
    std::fill(std::begin(low), std::end(low), 0xFFu);
    std::fill(std::begin(high), std::end(high), 0u);
    // Letters take six bits or more a byte, so that three fit, digits four,
    // so that five do: the places after the first five are looked at only
    // where all of those fit.
    note_byte_ranges(from, to, host_name, packing.skip, 0, first_looked, low, high);
    if (fit_places(packing, low, high, first_looked) == first_looked) {
        note_byte_ranges(from, to, host_name, packing.skip, first_looked, most_packed, low, high);
        fit_places(packing, low, high, most_packed);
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

// Whether a comes before b in byte order, both alike in their first known
// bytes (those they have): names of one number differ in a few bytes at
// most, which a loop compares sooner than a call.
bool bytes_before(std::string_view a, std::string_view b, std::size_t known) {
    std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = std::min(known, common); i < common; ++i)
        if (a[i] != b[i]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
    return a.size() < b.size();
}

// A run of entries is spread by as many of the next bits of their numbers
// as give buckets of about four entries, 4 to 11 of them, so that a count
// table is never much longer than the run it spreads.
constexpr int narrow_digit = 8, wide_digit = 11;
constexpr std::size_t most_buckets = std::size_t{1} << wide_digit;

int digit_bits(std::ptrdiff_t entries) {
    int width = static_cast<int>(std::bit_width(static_cast<std::size_t>(entries)));
    return std::clamp(width - 2, 4, wide_digit);
}

// The entries put in the order of the bits of their held numbers from
// shift up, bits of them, in place: each bucket's share counted, then
// every entry swapped straight into its bucket. Where each bucket starts
// goes to start.
void spread(listing_entry* first, listing_entry* last, int shift, int bits, uint32_t* start) {
    const std::size_t buckets = std::size_t{1} << bits;
    auto bucket_of = [shift, buckets](const listing_entry& entry) {
        return (held_prefix(entry) >> shift) & (buckets - 1);
    };
    uint32_t next[most_buckets];
    std::fill(next, next + buckets, 0u);
    for (listing_entry* e = first; e != last; ++e)
        ++next[bucket_of(*e)];
    start[0] = 0;
    for (std::size_t b = 0; b < buckets; ++b) {
        start[b + 1] = start[b] + next[b];
        next[b] = start[b];
    }
    for (std::size_t b = 0; b < buckets; ++b) {
        while (next[b] < start[b + 1]) {
            listing_entry& entry = first[next[b]];
            std::size_t home = bucket_of(entry);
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
    explicit held_sort(Name host_name) : host_name_(host_name) {}

    // The entries, whose first known bytes are alike, packed after them
    // and sorted.
    void by_packing(listing_entry* first, listing_entry* last, std::size_t known) {
        prefix_packing packing = packing_for(first, last, host_name_, known);
        if (packing.count == 0) {
            by_text(first, last, packing.skip);
            return;
        }
        for (listing_entry* e = first; e != last; ++e)
            hold_prefix(*e, packing.of(host_name_(*e)));
        by_held(first, last, packing.bits, packing.skip + packing.count);
    }

private:
    static constexpr std::ptrdiff_t few = 32;

    // known: the bytes that entries of one number share.
    void by_text(listing_entry* first, listing_entry* last, std::size_t known) {
        std::sort(first, last, [this, known](const listing_entry& a, const listing_entry& b) {
            uint32_t pa = held_prefix(a), pb = held_prefix(b);
            if (pa != pb) return pa < pb;
            return bytes_before(host_name_(a), host_name_(b), known);
        });
    }

    // By the held numbers' bits below top; known: the bytes the entries of
    // one number share.
    void by_held(listing_entry* first, listing_entry* last, int top, std::size_t known) {
        if (last - first <= few) {
            by_text(first, last, known);
            return;
        }
        if (top == 0) {
            by_packing(first, last, known);
            return;
        }
        int bits = std::min(top, digit_bits(last - first));
        if (bits > narrow_digit) {
            by_digit<wide_digit>(first, last, bits, top, known);
        } else {
            by_digit<narrow_digit>(first, last, bits, top, known);
        }
    }

    // By the next digit of bits (at most Bits) below top, then each bucket
    // on. The count table lives as long as the buckets are sorted: a
    // narrow one (1 KiB) on the stack, a wide one (8 KiB) on the heap, so
    // that names packed again and again (each time after a byte more, up to
    // 255 of them) never stack up wide tables.
    template <int Bits>
    void by_digit(listing_entry* first, listing_entry* last, int bits, int top, std::size_t known) {
        constexpr std::size_t table = (std::size_t{1} << Bits) + 1;
        if constexpr (Bits > narrow_digit) {
            std::vector<uint32_t> start(table);
            by_buckets(first, last, bits, top, known, start.data());
        } else {
            uint32_t start[table];
            by_buckets(first, last, bits, top, known, start);
        }
    }

    void by_buckets(listing_entry* first, listing_entry* last, int bits, int top, std::size_t known,
                    uint32_t* start) {
        int shift = top - bits;
        spread(first, last, shift, bits, start);
        for (std::size_t b = 0; b < (std::size_t{1} << bits); ++b)
            if (start[b + 1] - start[b] > 1) by_held(first + start[b], first + start[b + 1], shift, known);
    }

    Name host_name_;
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
    held_sort<decltype(host_name)>(host_name).by_packing(entries.data() + first,
                                                         entries.data() + entries.size(), 0);
    for (auto e = from; e != entries.end(); ++e)
        hold_prefix(*e, 0);
}

}  // namespace host::dos

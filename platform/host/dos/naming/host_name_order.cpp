// Host names in byte order, fast for a first listing of a hundred thousand.
#include "platform/host/dos/naming/host_name_order.h"

#include <algorithm>
#include <cstdint>

namespace host::dos {

namespace {

// The first bytes of a name, as many as 22 bits hold, as a number that
// orders as the bytes do (a shorter name padded with zeros, which no name
// holds).
constexpr int prefix_bits = 22;
uint32_t name_prefix(std::string_view name) {
    uint32_t prefix = 0;
    for (std::size_t i = 0; i < 3; ++i)
        prefix = prefix << 8 | (i < name.size() ? static_cast<unsigned char>(name[i]) : 0u);
    return prefix >> (24 - prefix_bits);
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

}  // namespace

// A hundred thousand names sort several times faster by their first bytes
// held as a number in the entries themselves (most names differ there),
// with the texts compared only where those are equal, than by comparing
// the texts, which lie scattered through the names. Sorted in place: a
// second array would be the read's largest piece of memory.
void sort_by_host_name(std::vector<listing_entry>& entries, std::size_t first, const name_store& names) {
    auto host_name = [&names](const listing_entry& entry) {
        return names.at(entry.name_offset, entry.name_length);
    };
    auto from = entries.begin() + static_cast<std::ptrdiff_t>(first);
    for (auto e = from; e != entries.end(); ++e)
        hold_prefix(*e, name_prefix(host_name(*e)));
    std::sort(from, entries.end(), [&](const listing_entry& a, const listing_entry& b) {
        uint32_t pa = held_prefix(a), pb = held_prefix(b);
        if (pa != pb) return pa < pb;
        return host_name(a) < host_name(b);
    });
    for (auto e = from; e != entries.end(); ++e)
        hold_prefix(*e, 0);
}

}  // namespace host::dos

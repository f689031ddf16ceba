// Host names in byte order, fast for a first listing of a hundred thousand.
#include "platform/host/dos/naming/host_name_order.h"

#include <algorithm>
#include <cstdint>

namespace host::dos {

namespace {

// A name's place in the entries with its first bytes as a number; packed
// to twelve bytes, as an array of them is the sort's memory.
#pragma pack(push, 4)
struct keyed_name {
    uint64_t prefix;
    uint32_t index;
};
#pragma pack(pop)
static_assert(sizeof(keyed_name) == 12);

// The first eight bytes of a name as an unsigned number that orders as the
// bytes do (a shorter name padded with zeros, which no name holds).
uint64_t name_prefix(std::string_view name) {
    uint64_t prefix = 0;
    for (std::size_t i = 0; i < 8; ++i)
        prefix = prefix << 8 | (i < name.size() ? static_cast<unsigned char>(name[i]) : 0u);
    return prefix;
}

// Entry first + k takes the entry at order[k].index, moved round each cycle
// of the permutation in place: a sorted copy of a hundred thousand entries
// would be the read's largest piece of memory. A done slot is marked in
// order itself.
void put_in_order(std::vector<listing_entry>& entries, std::size_t first, std::vector<keyed_name>& order) {
    constexpr uint32_t done = UINT32_MAX;
    for (std::size_t start = 0; start < order.size(); ++start) {
        if (order[start].index == done) continue;
        listing_entry held = entries[first + start];
        std::size_t slot = start;
        for (;;) {
            std::size_t from = order[slot].index - first;
            order[slot].index = done;
            if (from == start) {
                entries[first + slot] = held;
                break;
            }
            entries[first + slot] = entries[first + from];
            slot = from;
        }
    }
}

}  // namespace

// A hundred thousand names sort several times faster by their first eight
// bytes held as one number beside the entry's place (most names differ
// there), with the texts compared only where those are equal, than by
// comparing the texts, which lie scattered through the names. Sorted in
// place: a second array would be the read's largest piece of memory.
void sort_by_host_name(std::vector<listing_entry>& entries, std::size_t first, std::string_view names) {
    std::vector<keyed_name> order;
    order.reserve(entries.size() - first);
    auto host_name = [names](const listing_entry& entry) {
        return names.substr(entry.name_offset, entry.name_length);
    };
    for (std::size_t i = first; i < entries.size(); ++i)
        order.push_back({name_prefix(host_name(entries[i])), static_cast<uint32_t>(i)});
    std::sort(order.begin(), order.end(), [&](const keyed_name& a, const keyed_name& b) {
        if (a.prefix != b.prefix) return a.prefix < b.prefix;
        return host_name(entries[a.index]) < host_name(entries[b.index]);
    });
    put_in_order(entries, first, order);
}

}  // namespace host::dos

// An open hash table of a listing's entries by a name (host or DOS): each
// slot holds entry index + 1 (0 is free), in any number of slots, a key's
// first slot its hash's place in that range. With fewer than 16 million
// entries a slot also holds eight bits of its key's hash, so that a probe
// past another key seldom has to look at that key: a DOS name is made anew
// from its host name for every look, and a host name lies somewhere in the
// listing's names.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace host::dos {

class name_index {
public:
    static constexpr std::size_t most_fingerprinted = (1u << 24) - 1;  // entries

    std::size_t slots() const { return table.size(); }
    std::size_t memory_use() const { return table.capacity() * sizeof(uint32_t); }
    // Whether a table of entries this many needs the slots without the
    // hash's bits.
    bool must_widen(std::size_t entries) const { return fingerprinted && entries > most_fingerprinted; }

    // Empty, with this many slots.
    void reset(std::size_t slots, std::size_t entries) {
        std::vector<uint32_t>().swap(table);
        table.assign(slots, 0);
        fingerprinted = entries <= most_fingerprinted;
    }
    void release() {
        std::vector<uint32_t>().swap(table);
        fingerprinted = true;
    }

    // The entry whose key is key (holds(index) says whether it is), or -1.
    template <class Holds>
    long find(std::string_view key, Holds holds) const {
        if (table.empty()) return -1;
        std::size_t hash = hash_of(key);
        for (std::size_t i = first_slot(hash);; i = next_slot(i)) {
            uint32_t slot = table[i];
            if (slot == 0) return -1;
            if (fingerprinted && (slot >> 24) != fingerprint(hash)) continue;
            uint32_t index = entry_of(slot);
            if (holds(index)) return index;
        }
    }

    // The entry that holds key, or -1 with index put in under key; the
    // table must have room.
    template <class Holds>
    long find_or_insert(std::string_view key, uint32_t index, Holds holds) {
        std::size_t hash = hash_of(key);
        for (std::size_t i = first_slot(hash);; i = next_slot(i)) {
            uint32_t slot = table[i];
            if (slot == 0) {
                table[i] = slot_of(index, hash);
                return -1;
            }
            if (fingerprinted && (slot >> 24) != fingerprint(hash)) continue;
            uint32_t holder = entry_of(slot);
            if (holds(holder)) return holder;
        }
    }

    // index under key, which no entry holds yet; the table must have room.
    void insert(std::string_view key, uint32_t index) {
        std::size_t hash = hash_of(key);
        std::size_t i = first_slot(hash);
        while (table[i] != 0)
            i = next_slot(i);
        table[i] = slot_of(index, hash);
    }

private:
    static std::size_t hash_of(std::string_view key) { return std::hash<std::string_view>{}(key); }
    static uint32_t fingerprint(std::size_t hash) { return static_cast<uint32_t>(hash & 0xFF); }
    std::size_t first_slot(std::size_t hash) const {
        return static_cast<std::size_t>((static_cast<unsigned __int128>(hash) * table.size()) >> 64);
    }
    std::size_t next_slot(std::size_t slot) const { return slot + 1 == table.size() ? 0 : slot + 1; }
    uint32_t slot_of(uint32_t index, std::size_t hash) const {
        return fingerprinted ? fingerprint(hash) << 24 | (index + 1) : index + 1;
    }
    uint32_t entry_of(uint32_t slot) const { return (fingerprinted ? slot & 0xFFFFFF : slot) - 1; }

    std::vector<uint32_t> table;
    bool fingerprinted = true;
};

}  // namespace host::dos

// An open hash table of a listing's entries by a name (host or DOS): each
// slot holds entry index + 1 (0 is free), in any number of slots, a key's
// first slot its hash's place in that range. With fewer than 16 million
// entries a slot also holds eight bits of its key's hash, so that a probe
// past another key seldom has to look at that key: a DOS name is made anew
// from its host name for every look, and a host name lies somewhere in the
// listing's names.
#pragma once

#include <cstdint>
#include <cstring>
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
    // Inline, with no loop for a name of up to 16 bytes (most names): two
    // loads that may overlap, folded by a 128-bit multiply, which mixes
    // into the high bits (the first slot) and the low ones (the
    // fingerprint) alike. Not seeded, as the library's hash was not: names
    // made to meet slow the look-ups of their own directory only.
    static std::size_t hash_of(std::string_view key) {
        const char* p = key.data();
        std::size_t n = key.size();
        uint64_t a = 0, b = 0, seed = 0x9E3779B97F4A7C15ull ^ n;
        if (n > 16) {
            for (; n > 16; p += 16, n -= 16)
                seed = fold(load(p, 8) ^ 0xA0761D6478BD642Full, load(p + 8, 8) ^ seed);
            p += n;
            n = 16;
            p -= n;
        }
        if (n >= 8) {
            a = load(p, 8);
            b = load(p + n - 8, 8);
        } else if (n >= 4) {
            a = load(p, 4);
            b = load(p + n - 4, 4);
        } else if (n > 0) {
            a = static_cast<uint64_t>(static_cast<uint8_t>(p[0])) << 16 |
                static_cast<uint64_t>(static_cast<uint8_t>(p[n / 2])) << 8 | static_cast<uint8_t>(p[n - 1]);
        }
        return static_cast<std::size_t>(
            fold(fold(a ^ 0xE7037ED1A0B428DBull, b ^ seed), key.size() ^ 0x8EBC6AF09C88C6E3ull));
    }
    static uint64_t load(const char* p, std::size_t bytes) {
        uint64_t word = 0;
        if (bytes == 8) {
            std::memcpy(&word, p, 8);
        } else {
            uint32_t half = 0;
            std::memcpy(&half, p, 4);
            word = half;
        }
        return word;
    }
    static uint64_t fold(uint64_t a, uint64_t b) {
        unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
        return static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64);
    }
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

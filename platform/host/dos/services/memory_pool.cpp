// The DOS memory pool.
#include "platform/host/dos/services/memory_pool.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include "platform/dos.h"
#include "platform/host/host_dos.h"

namespace host::dos {

namespace {

constexpr std::size_t paragraph = 16;
constexpr std::size_t default_pool_bytes = 550 * 1024;
// Blocks are reported at segments above the program, as DOS places them;
// the pool ends where segment numbers do.
constexpr uint32_t first_segment = 0x1000;
constexpr uint32_t most_paragraphs = 0x10000 - first_segment;

struct block {
    uint32_t size;  // in paragraphs
    std::unique_ptr<uint8_t[]> memory;
};

uint32_t pool_paragraphs = default_pool_bytes / paragraph;
// The blocks in use, by their start in paragraphs from the start of the
// pool (the segment less first_segment).
std::map<uint32_t, block> blocks;

// The free gaps between blocks, in pool order.
template <class Visit>
void for_each_gap(Visit visit) {
    uint32_t at = 0;
    for (const auto& [start, b] : blocks) {
        if (start > at && visit(at, start - at)) return;
        at = start + b.size;
    }
    if (pool_paragraphs > at) visit(at, pool_paragraphs - at);
}

uint16_t as_register(uint32_t paragraphs) {
    return static_cast<uint16_t>(paragraphs > 0xFFFF ? 0xFFFF : paragraphs);
}

// A block of no paragraphs still needs an address of its own. DOS hands
// out a block as the memory was: it is not cleared (the copy engine's
// 64 KiB a file would be cleared for nothing), and the program writes
// what it reads.
std::unique_ptr<uint8_t[]> block_memory(uint32_t paragraphs) {
    std::size_t bytes = paragraphs == 0 ? 1 : std::size_t{paragraphs} * paragraph;
    return std::make_unique_for_overwrite<uint8_t[]>(bytes);
}

std::map<uint32_t, block>::iterator block_at(uint16_t segment) {
    if (segment < first_segment) return blocks.end();
    return blocks.find(segment - first_segment);
}

// Where the block's neighbour above it starts (or the pool's end).
uint32_t room_above(std::map<uint32_t, block>::iterator it) {
    auto next = std::next(it);
    return next == blocks.end() ? pool_paragraphs : next->first;
}

}  // namespace

void reset_memory_pool() {
    blocks.clear();
}

uint8_t* block_bytes(uint16_t segment, uint16_t offset, uint32_t count) {
    auto it = block_at(segment);
    uint32_t size = it == blocks.end() ? 0 : it->second.size * paragraph;
    if (it == blocks.end() || uint32_t{offset} + count > size) {
        // What a real PC would let pass as a write over someone else's
        // memory; here it stops the program at the fault, as the
        // sanitizers would.
        std::fprintf(stderr, "host DOS: %u bytes at %04X:%04X lie outside every memory block\n",
                     static_cast<unsigned>(count), segment, offset);
        std::abort();
    }
    return it->second.memory.get() + offset;
}

}  // namespace host::dos

using namespace host::dos;

void host::dos_set_memory_limit(std::size_t bytes) {
    std::size_t paragraphs = bytes / paragraph;
    pool_paragraphs = paragraphs > most_paragraphs ? most_paragraphs : static_cast<uint32_t>(paragraphs);
}

dos_result dos_allocate(uint16_t paragraphs, uint16_t& segment, uint16_t& largest) {
    bool placed = false;
    uint32_t start = 0;
    uint32_t biggest = 0;
    for_each_gap([&](uint32_t at, uint32_t size) {
        if (size > biggest) biggest = size;
        if (size >= paragraphs) {
            start = at;
            placed = true;
            return true;
        }
        return false;
    });
    if (!placed) {
        largest = as_register(biggest);
        return {dos_error::insufficient_memory, true};
    }
    blocks.emplace(start, block{paragraphs, block_memory(paragraphs)});
    segment = static_cast<uint16_t>(first_segment + start);
    return {segment, false};
}

dos_result dos_free(uint16_t segment) {
    auto it = block_at(segment);
    if (it == blocks.end()) return {dos_error::invalid_block, true};
    blocks.erase(it);
    return {0, false};
}

dos_result dos_resize(uint16_t segment, uint16_t paragraphs, uint16_t& largest) {
    auto it = block_at(segment);
    if (it == blocks.end()) return {dos_error::invalid_block, true};
    uint32_t room = room_above(it) - it->first;
    if (paragraphs > room) {
        largest = as_register(room);
        return {dos_error::insufficient_memory, true};
    }
    block& b = it->second;
    auto memory = block_memory(paragraphs);
    std::memcpy(memory.get(), b.memory.get(),
                std::size_t{paragraphs < b.size ? paragraphs : b.size} * paragraph);
    b.memory = std::move(memory);
    b.size = paragraphs;
    return {0, false};
}

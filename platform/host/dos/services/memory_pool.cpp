// The DOS memory pool.
#include "platform/host/dos/services/memory_pool.h"

#include <cstdint>
#include <map>
#include <memory>

#include "platform/dos.h"
#include "platform/host/host_dos.h"

namespace host::dos {

namespace {

constexpr std::size_t paragraph = 16;
constexpr std::size_t default_pool_bytes = 550 * 1024;
// Blocks are reported at segments above the program, as DOS places them.
constexpr uint32_t first_segment = 0x1000;

struct block {
    uint32_t start;  // in paragraphs from the start of the pool
    uint32_t size;   // in paragraphs
    std::unique_ptr<uint8_t[]> memory;
};

uint32_t pool_paragraphs = default_pool_bytes / paragraph;
// The blocks in use, by address, and where each lies in the pool.
std::map<void*, block> blocks;

// The free gaps between blocks, in pool order.
template <class Visit>
void for_each_gap(Visit visit) {
    std::map<uint32_t, uint32_t> used;  // start -> size
    for (const auto& [address, b] : blocks)
        used[b.start] = b.size;
    uint32_t at = 0;
    for (const auto& [start, size] : used) {
        if (start > at && visit(at, start - at)) return;
        if (start + size > at) at = start + size;
    }
    if (pool_paragraphs > at) visit(at, pool_paragraphs - at);
}

}  // namespace

void reset_memory_pool() {
    blocks.clear();
}

}  // namespace host::dos

using namespace host::dos;

void host::dos_set_memory_limit(std::size_t bytes) {
    std::size_t paragraphs = bytes / paragraph;
    pool_paragraphs = paragraphs > 0xFFFFFFu ? 0xFFFFFFu : static_cast<uint32_t>(paragraphs);
}

dos_result dos_allocate(uint16_t paragraphs, void*& block_address, uint16_t& largest) {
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
        largest = static_cast<uint16_t>(biggest > 0xFFFF ? 0xFFFF : biggest);
        return {dos_error::insufficient_memory, true};
    }
    // A block of no paragraphs still needs an address of its own.
    std::size_t bytes = paragraphs == 0 ? 1 : std::size_t{paragraphs} * paragraph;
    auto memory = std::make_unique<uint8_t[]>(bytes);
    block_address = memory.get();
    blocks.emplace(block_address, block{start, paragraphs, std::move(memory)});
    return {static_cast<uint16_t>(first_segment + start), false};
}

dos_result dos_free(void* block_address) {
    auto it = blocks.find(block_address);
    if (it == blocks.end()) return {dos_error::invalid_block, true};
    blocks.erase(it);
    return {0, false};
}

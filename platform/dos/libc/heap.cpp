// The heap: the free memory the link leaves between the data and the
// stack, handed out first fit. Each block has a header with its size; a
// freed block joins the free blocks that follow it, and the search joins
// runs of free blocks as it passes them, so the heap does not crumble into
// pieces too small for the next request.
#include <cstdint>
#include <cstdlib>

#include "platform/dos/real_mode.h"

namespace {

struct block_header {
    uint16_t size;  // of the block, header included
    uint16_t used;
};
constexpr uint16_t granule = sizeof(block_header);

block_header* heap_first = nullptr;
block_header* heap_end = nullptr;

void start_heap() {
    uintptr_t first = (reinterpret_cast<uintptr_t>(dos_heap_start) + granule - 1) & ~uintptr_t{granule - 1};
    heap_first = reinterpret_cast<block_header*>(first);
    heap_end = reinterpret_cast<block_header*>(dos_heap_end);
    uintptr_t size = reinterpret_cast<uintptr_t>(heap_end) - first;
    if (heap_end <= heap_first || size < 2 * granule) {
        heap_end = heap_first;
        return;
    }
    *heap_first = {static_cast<uint16_t>(size & ~uintptr_t{granule - 1}), 0};
}

block_header* next_of(block_header* block) {
    return reinterpret_cast<block_header*>(reinterpret_cast<uint8_t*>(block) + block->size);
}

void join_free_followers(block_header* block) {
    for (block_header* next = next_of(block); next < heap_end && next->used == 0; next = next_of(block))
        block->size = static_cast<uint16_t>(block->size + next->size);
}

void split_block(block_header* block, uint16_t size) {
    if (block->size - size < 2 * granule) return;
    block_header* rest = reinterpret_cast<block_header*>(reinterpret_cast<uint8_t*>(block) + size);
    *rest = {static_cast<uint16_t>(block->size - size), 0};
    block->size = size;
}

}  // namespace

extern "C" void* malloc(size_t size) {
    if (heap_first == nullptr) start_heap();
    if (size == 0 || size > 0xFFF0 - granule) return nullptr;
    uint16_t needed = static_cast<uint16_t>((size + 2 * granule - 1) & ~size_t{granule - 1});
    for (block_header* block = heap_first; block < heap_end; block = next_of(block)) {
        if (block->used != 0) continue;
        join_free_followers(block);
        if (block->size < needed) continue;
        split_block(block, needed);
        block->used = 1;
        return block + 1;
    }
    return nullptr;
}

extern "C" void free(void* pointer) {
    if (pointer == nullptr) return;
    block_header* block = static_cast<block_header*>(pointer) - 1;
    block->used = 0;
    join_free_followers(block);
}

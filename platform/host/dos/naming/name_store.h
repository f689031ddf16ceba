// The host names of a listing, one after another, in blocks of 64 KiB that
// never move: a hundred thousand names grow the store without the copy a
// doubled buffer makes (old and new side by side would be the read's
// largest piece of memory). The first block grows from small, so that the
// names of a small directory take little. A name never crosses a block,
// and its offset says where it lies: the block in the high bits.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace host::dos {

class name_store {
public:
    static constexpr uint32_t block_bits = 16;
    static constexpr uint32_t block_size = 1u << block_bits;

    // The name stored (at most 255 bytes); its offset.
    uint32_t add(std::string_view name) {
        uint32_t in_block = end & (block_size - 1);
        if (end != 0 && in_block + name.size() > block_size) {
            end = (end | (block_size - 1)) + 1;  // the next block
            in_block = 0;
        }
        std::size_t block = end >> block_bits;
        if (block == blocks.size()) blocks.emplace_back(block == 0 ? nullptr : new char[block_size]);
        if (block == 0 && in_block + name.size() > first_capacity) grow_first(in_block + name.size());
        std::memcpy(blocks[block].get() + in_block, name.data(), name.size());
        uint32_t offset = end;
        end += static_cast<uint32_t>(name.size());
        return offset;
    }

    std::string_view at(uint32_t offset, std::size_t length) const {
        return {blocks[offset >> block_bits].get() + (offset & (block_size - 1)), length};
    }

    // The names from offset on dropped.
    void truncate(uint32_t offset) {
        end = offset;
        std::size_t keep = end == 0 ? 0 : ((end - 1) >> block_bits) + 1;
        if (blocks.size() > keep) blocks.resize(keep);
        if (keep == 0) first_capacity = 0;
    }

    std::size_t memory_use() const {
        return blocks.empty() ? 0 : first_capacity + (blocks.size() - 1) * block_size;
    }

private:
    void grow_first(std::size_t needed) {
        std::size_t capacity = first_capacity == 0 ? 256 : first_capacity;
        while (capacity < needed)
            capacity *= 2;
        std::unique_ptr<char[]> grown(new char[capacity]);
        if (first_capacity != 0) std::memcpy(grown.get(), blocks[0].get(), end);
        blocks[0] = std::move(grown);
        first_capacity = static_cast<uint32_t>(capacity);
    }

    std::vector<std::unique_ptr<char[]>> blocks;
    uint32_t end = 0;             // the offset of the next name
    uint32_t first_capacity = 0;  // of the first block, which grows
};

}  // namespace host::dos

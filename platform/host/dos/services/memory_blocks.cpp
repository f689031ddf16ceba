// The services that reach into a DOS memory block by segment and offset.
// The reads and writes are the file handles' own, so the fault seams and
// the critical-error path meet them exactly as they meet 3Fh and 40h.
#include <cstring>

#include "platform/dos.h"
#include "platform/host/dos/services/memory_pool.h"

using host::dos::block_bytes;

dos_result dos_read_to_block(uint16_t handle, uint16_t segment, uint16_t offset, uint16_t count) {
    return dos_read(handle, block_bytes(segment, offset, count), count);
}

dos_result dos_write_from_block(uint16_t handle, uint16_t segment, uint16_t offset, uint16_t count) {
    return dos_write(handle, block_bytes(segment, offset, count), count);
}

bool block_equals_block(uint16_t segment, uint16_t offset, uint16_t other_segment, uint16_t other_offset,
                        uint16_t count) {
    const uint8_t* one = block_bytes(segment, offset, count);
    const uint8_t* other = block_bytes(other_segment, other_offset, count);
    return std::memcmp(one, other, count) == 0;
}

bool block_equals_near(uint16_t segment, uint16_t offset, const void* near_buffer, uint16_t count) {
    return std::memcmp(block_bytes(segment, offset, count), near_buffer, count) == 0;
}

uint8_t block_get_byte(uint16_t segment, uint16_t offset) {
    return *block_bytes(segment, offset, 1);
}

void block_put_byte(uint16_t segment, uint16_t offset, uint8_t value) {
    *block_bytes(segment, offset, 1) = value;
}

void block_get(uint16_t segment, uint16_t offset, void* near_buffer, uint16_t count) {
    std::memcpy(near_buffer, block_bytes(segment, offset, count), count);
}

void block_put(uint16_t segment, uint16_t offset, const void* near_buffer, uint16_t count) {
    std::memcpy(block_bytes(segment, offset, count), near_buffer, count);
}

// The bytes of DOS memory blocks: reads and writes of a handle straight
// into and out of a block (DS = the block for the call), compares and
// copies. FS carries a block's segment for reading and ES for writing; the
// compiled code never uses FS and gets ES back.
#include "platform/dos.h"
#include "platform/dos/real_mode.h"

namespace {

dos_result block_transfer(uint16_t ax, uint16_t handle, uint16_t segment, uint16_t offset, uint16_t count) {
    uint32_t eax = ax, bx = handle, cx = count, dx = offset;
    uint8_t carry;
    asm volatile("pushw %%ds\n\tmovw %w5, %%ds\n\tclc\n\tint $0x21\n\tpopw %%ds\n\tsetc %4"
                 : "+a"(eax), "+b"(bx), "+c"(cx), "+d"(dx), "=qm"(carry)
                 : "r"(segment)
                 : "cc", "memory");
    return {static_cast<uint16_t>(eax), carry != 0};
}

// repe cmpsb of FS:SI against ES:DI; equal when the count ran out.
bool compare(uint16_t segment, uint16_t offset, uint16_t other_segment, uint32_t other_offset,
             uint16_t count) {
    if (count == 0) return true;
    uint32_t si = offset, di = other_offset, cx = count;
    uint8_t equal;
    asm volatile(
        "pushw %%es\n\tmovw %w4, %%fs\n\tmovw %w5, %%es\n\t"
        "cld\n\tcmpb %%al, %%al\n\trepe cmpsb %%es:(%%edi), %%fs:(%%esi)\n\tsete %3\n\tpopw %%es"
        : "+S"(si), "+D"(di), "+c"(cx), "=qm"(equal)
        : "r"(segment), "r"(other_segment)
        : "cc", "memory", "eax");
    return equal != 0;
}

}  // namespace

dos_result dos_read_to_block(uint16_t handle, uint16_t segment, uint16_t offset, uint16_t count) {
    return block_transfer(0x3F00, handle, segment, offset, count);
}

dos_result dos_write_from_block(uint16_t handle, uint16_t segment, uint16_t offset, uint16_t count) {
    return block_transfer(0x4000, handle, segment, offset, count);
}

bool block_equals_block(uint16_t segment, uint16_t offset, uint16_t other_segment, uint16_t other_offset,
                        uint16_t count) {
    return compare(segment, offset, other_segment, other_offset, count);
}

bool block_equals_near(uint16_t segment, uint16_t offset, const void* near_buffer, uint16_t count) {
    return compare(segment, offset, real_mode::data_segment(), real_mode::offset_of(near_buffer), count);
}

uint8_t block_get_byte(uint16_t segment, uint16_t offset) {
    return real_mode::far_byte(segment, offset);
}

void block_put_byte(uint16_t segment, uint16_t offset, uint8_t value) {
    real_mode::copy_to_far(segment, offset, &value, 1);
}

void block_get(uint16_t segment, uint16_t offset, void* near_buffer, uint16_t count) {
    real_mode::copy_from_far(near_buffer, segment, offset, count);
}

void block_put(uint16_t segment, uint16_t offset, const void* near_buffer, uint16_t count) {
    real_mode::copy_to_far(segment, offset, near_buffer, count);
}

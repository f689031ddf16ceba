/*
 * Reads segment registers and moves bytes between the data segment and far memory with inline
 * assembly. The copies turn near pointers into 16-bit offsets through offset_of and run a single
 * rep movsb; the far reads load the segment into FS and fetch one value through it.
 */
#include "platform/dos/real_mode.h"

namespace real_mode {

uint16_t data_segment() {
    uint16_t segment;
    asm volatile("movw %%ds, %0" : "=r"(segment));
    return segment;
}

uint16_t code_segment() {
    uint16_t segment;
    asm volatile("movw %%cs, %0" : "=r"(segment));
    return segment;
}

// FS carries the far segment: the compiled code never uses it, so nothing
// needs to be put back.
void copy_from_far(void* to, uint16_t segment, uint16_t offset, uint16_t count) {
    uint32_t source = offset, target = offset_of(to), bytes = count;
    asm volatile("movw %w3, %%fs\n\trep movsb %%fs:(%%esi), %%es:(%%edi)"
                 : "+S"(source), "+D"(target), "+c"(bytes)
                 : "r"(segment)
                 : "memory");
}

// movsb writes through ES, which the compiled code expects to hold the data segment, so ES is
// saved on the stack and restored around the copy. DS already addresses the source.
void copy_to_far(uint16_t segment, uint16_t offset, const void* from, uint16_t count) {
    uint32_t source = offset_of(from), target = offset, bytes = count;
    asm volatile("pushw %%es\n\tmovw %w3, %%es\n\trep movsb\n\tpopw %%es"
                 : "+S"(source), "+D"(target), "+c"(bytes)
                 : "r"(segment)
                 : "memory");
}

uint8_t far_byte(uint16_t segment, uint16_t offset) {
    uint8_t value;
    asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%w2), %0"
                 : "=q"(value)
                 : "r"(segment), "b"(offset)
                 : "memory");
    return value;
}

uint16_t far_word(uint16_t segment, uint16_t offset) {
    uint16_t value;
    asm volatile("movw %w1, %%fs\n\tmovw %%fs:(%w2), %0"
                 : "=r"(value)
                 : "r"(segment), "b"(offset)
                 : "memory");
    return value;
}

}  // namespace real_mode

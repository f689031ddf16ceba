// DOS memory blocks: 48h, 49h and 4Ah, which know a block by its segment
// (ES for 49h and 4Ah).
#include "platform/dos.h"
#include "platform/dos/dos_result_of.h"

namespace {

// The segment sits in ES only for the interrupt, and popping ES leaves the flags alone, so setc
// still sees the carry DOS returned. BX goes both ways: dos_resize passes its paragraphs in it and
// reads the answer back.
dos_result block_call(uint16_t ax, uint16_t segment, uint32_t& bx) {
    uint32_t eax = ax;
    uint8_t carry;
    asm volatile("pushw %%es\n\tmovw %w3, %%es\n\tclc\n\tint $0x21\n\tpopw %%es\n\tsetc %2"
                 : "+a"(eax), "+b"(bx), "=qm"(carry)
                 : "r"(segment)
                 : "cc", "memory");
    return {static_cast<uint16_t>(eax), carry != 0};
}

}  // namespace

dos_result dos_allocate(uint16_t paragraphs, uint16_t& segment, uint16_t& largest) {
    registers r = dos_call(0x4800, paragraphs);
    // On failure AX is an error code, so segment stays untouched and BX gives the largest free
    // block.
    if (r.carry) {
        largest = static_cast<uint16_t>(r.bx);
    } else {
        segment = static_cast<uint16_t>(r.ax);
    }
    return result_of(r);
}

dos_result dos_free(uint16_t segment) {
    uint32_t bx = 0;
    return block_call(0x4900, segment, bx);
}

dos_result dos_resize(uint16_t segment, uint16_t paragraphs, uint16_t& largest) {
    uint32_t bx = paragraphs;
    dos_result result = block_call(0x4A00, segment, bx);
    if (result.carry) largest = static_cast<uint16_t>(bx);
    return result;
}

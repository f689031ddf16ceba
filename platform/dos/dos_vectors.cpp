// Interrupt vectors. The program hooks only the critical-error vector, with
// a function of its own; DOS gets the assembly entry (critical_entry.S),
// which calls that function. A vector that is not the program's (the one
// DOS had before) is a far address the program cannot hold: it gets a
// stand-in function instead, and setting the stand-in back puts the far
// address back.
#include "platform/dos.h"
#include "platform/dos/interrupt_call.h"
#include "platform/dos/real_mode.h"

extern "C" {
void dos_critical_entry();
dos_vector dos_critical_handler = nullptr;
}

namespace {

constexpr uint8_t critical_vector = 0x24;

struct far_address {
    uint16_t offset, segment;
};
far_address foreign_vector = {0, 0};

// Stands for the foreign vector; never called by the program, since only
// DOS calls interrupt handlers.
void foreign_handler(interrupt_frame&) {}

far_address current_vector(uint8_t number) {
    uint16_t segment;
    uint32_t bx = 0, ax = 0x3500u | number;
    asm volatile("pushw %%es\n\tint $0x21\n\tmovw %%es, %w0\n\tpopw %%es"
                 : "=r"(segment), "+b"(bx), "+a"(ax)
                 :
                 : "cc", "memory");
    return {static_cast<uint16_t>(bx), segment};
}

void set_vector(uint8_t number, far_address address) {
    uint32_t ax = 0x2500u | number, dx = address.offset;
    asm volatile("pushw %%ds\n\tmovw %w2, %%ds\n\tint $0x21\n\tpopw %%ds"
                 : "+a"(ax), "+d"(dx)
                 : "r"(address.segment)
                 : "cc", "memory");
}

bool is_our_entry(far_address address) {
    return address.segment == real_mode::code_segment() &&
           address.offset == real_mode::offset_of(reinterpret_cast<void*>(dos_critical_entry));
}

}  // namespace

dos_vector dos_get_vector(uint8_t number) {
    if (number != critical_vector) return foreign_handler;
    far_address address = current_vector(number);
    if (is_our_entry(address)) return dos_critical_handler;
    foreign_vector = address;
    return foreign_handler;
}

void dos_set_vector(uint8_t number, dos_vector handler) {
    if (number != critical_vector) return;
    if (handler == foreign_handler || handler == nullptr) {
        if (foreign_vector.segment != 0) set_vector(number, foreign_vector);
        return;
    }
    dos_critical_handler = handler;
    far_address entry = {real_mode::offset_of(reinterpret_cast<void*>(dos_critical_entry)),
                         real_mode::code_segment()};
    set_vector(number, entry);
}

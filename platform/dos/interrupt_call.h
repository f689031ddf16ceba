// One software interrupt with the registers it takes and gives: the DOS and
// BIOS services are called through this and nothing else.
#pragma once

#include <cstdint>

struct registers {
    uint32_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0;
    bool carry = false;
    bool zero = false;

    uint8_t al() const { return static_cast<uint8_t>(ax); }
    uint8_t ah() const { return static_cast<uint8_t>(ax >> 8); }
    uint8_t dl() const { return static_cast<uint8_t>(dx); }
    uint8_t dh() const { return static_cast<uint8_t>(dx >> 8); }
};

// Carry is cleared before the call: a service that reports failure sets it,
// and the old ones that never report leave it clear. Some BIOSes change BP,
// which may be the compiler's frame pointer, so it is kept around the call.
template <uint8_t number>
inline void call_interrupt(registers& r) {
    uint8_t carry, zero;
    asm volatile(
        "pushl %%ebp\n\t"
        "clc\n\t"
        "int %[number]\n\t"
        "popl %%ebp\n\t"
        "setc %[carry]\n\t"
        "setz %[zero]"
        : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "+S"(r.si),
          "+D"(r.di), [carry] "=qm"(carry), [zero] "=qm"(zero)
        : [number] "i"(number)
        : "memory", "cc");
    r.carry = carry != 0;
    r.zero = zero != 0;
}

// A service that takes its arguments in AX, BX, CX and DX only.
template <uint8_t number>
inline registers interrupt_with(uint16_t ax, uint32_t bx = 0, uint32_t cx = 0, uint32_t dx = 0) {
    registers r;
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    call_interrupt<number>(r);
    return r;
}

inline registers dos_call(uint16_t ax, uint32_t bx = 0, uint32_t cx = 0, uint32_t dx = 0) {
    return interrupt_with<0x21>(ax, bx, cx, dx);
}

// A path or buffer argument: DS:DX, as most services take it.
inline uint32_t near_address(const volatile void* pointer) {
    return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(pointer));
}

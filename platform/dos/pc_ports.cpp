// The wait service, the ports and the interrupt flag.
#include "platform/dos/interrupt_call.h"
#include "platform/pc.h"

// Gives direct access to the hardware and the BIOS wait, whose CX:DX is one 32-bit count of
// microseconds: CX = 1, DX = 0 waits 65536.
void bios_wait(uint16_t cx, uint16_t dx) {
    registers r;
    r.ax = 0x8600;
    r.cx = cx;
    r.dx = dx;
    call_interrupt<0x15>(r);
}

void port_write(uint16_t port, uint8_t value) {
    asm volatile("outb %b0, %w1" : : "a"(value), "Nd"(port));
}

uint8_t port_read(uint16_t port) {
    uint8_t value;
    asm volatile("inb %w1, %b0" : "=a"(value) : "Nd"(port));
    return value;
}

void enable_interrupts() {
    asm volatile("sti");
}

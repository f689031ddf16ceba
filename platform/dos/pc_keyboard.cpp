// The keyboard BIOS (interrupt 16h).
#include "platform/dos/interrupt_call.h"
#include "platform/pc.h"

namespace {

registers keyboard_call(uint16_t ax, uint32_t cx = 0) {
    registers r;
    r.ax = ax;
    r.cx = cx;
    call_interrupt<0x16>(r);
    return r;
}

// 01h and 11h clear ZF when a key is waiting.
bool check_key(uint16_t ax, uint16_t& key) {
    registers r = keyboard_call(ax);
    // Stored even when no key waits, so key means something only if the result is true. The key
    // stays queued until a read call takes it.
    key = static_cast<uint16_t>(r.ax);
    return !r.zero;
}

}  // namespace

// Waits until there is a key; AH is its scan code, AL its character.
uint16_t bios_read_key() {
    return static_cast<uint16_t>(keyboard_call(0x0000).ax);
}

uint16_t bios_read_key_enhanced() {
    return static_cast<uint16_t>(keyboard_call(0x1000).ax);
}

bool bios_check_key(uint16_t& key) {
    return check_key(0x0100, key);
}

bool bios_check_key_enhanced(uint16_t& key) {
    return check_key(0x1100, key);
}

uint8_t bios_get_shift_flags() {
    return keyboard_call(0x0200).al();
}

uint8_t bios_store_key(uint16_t cx) {
    return keyboard_call(0x0500, cx).al();
}

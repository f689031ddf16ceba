// The BIOS keyboard: a buffer of key words, each carrying the shift flags of
// the moment it was struck, and the flags of the keys held down.
#include "platform/host/pc_machine.h"
#include "platform/pc.h"

namespace {

struct key_stroke {
    uint16_t word;
    uint8_t shift_flags;
};

key_stroke buffer[host::key_buffer_slots];
int head = 0;
int count = 0;
uint8_t held = 0;

// After a key has been taken, the shift flags read next are the ones that
// came with that key (a terminal tells a modifier only together with its
// key); the next look at the buffer ends that.
bool key_flags_in_force = false;
uint8_t key_flags = 0;

// Keys a standard keyboard does not have (F11, F12 and the enhanced
// combinations from 85h on); the standard functions never return them.
constexpr uint8_t first_enhanced_only_scan = 0x85;

const key_stroke& front() {
    return buffer[head];
}

key_stroke take() {
    key_stroke stroke = buffer[head];
    head = (head + 1) % host::key_buffer_slots;
    --count;
    key_flags = stroke.shift_flags;
    key_flags_in_force = true;
    return stroke;
}

void look_at_buffer() {
    key_flags_in_force = false;
    host::current_front_end().pump_input();
}

bool is_enhanced_only(uint16_t word) {
    return (word >> 8) >= first_enhanced_only_scan;
}

// The standard functions drop what a standard keyboard cannot send and give
// the grey keys' E0h as 00h.
void drop_enhanced_only_keys() {
    while (count > 0 && is_enhanced_only(front().word))
        take();
}

uint16_t as_standard(uint16_t word) {
    return (word & 0xFF) == 0xE0 && (word >> 8) != 0 ? word & 0xFF00 : word;
}

bool check(uint16_t& key, bool standard) {
    key_flags_in_force = false;
    host::current_front_end().look_for_keys();
    if (standard) drop_enhanced_only_keys();
    if (count == 0) {
        host::note_empty_poll();
        return false;
    }
    host::note_activity();
    key = standard ? as_standard(front().word) : front().word;
    return true;
}

uint16_t read(bool standard) {
    for (;;) {
        look_at_buffer();
        if (standard) drop_enhanced_only_keys();
        if (count > 0) break;
        host::current_front_end().idle();
    }
    host::note_activity();
    uint16_t word = take().word;
    return standard ? as_standard(word) : word;
}

}  // namespace

namespace host {

bool enhanced_keyboard_bios = true;

bool key_buffer_push(uint16_t word, uint8_t shift_flags) {
    if (count == key_buffer_slots) return false;
    buffer[(head + count) % key_buffer_slots] = {word, shift_flags};
    ++count;
    return true;
}

bool key_buffer_empty() {
    return count == 0;
}
bool key_buffer_full() {
    return count == key_buffer_slots;
}

void key_buffer_clear() {
    head = 0;
    count = 0;
}

void set_held_shift_flags(uint8_t flags) {
    held = flags;
}
uint8_t held_shift_flags() {
    return held;
}

}  // namespace host

uint16_t bios_read_key() {
    return read(true);
}
// An unknown function leaves AX as it was: AH still 10h.
uint16_t bios_read_key_enhanced() {
    return host::enhanced_keyboard_bios ? read(false) : 0x1000;
}
bool bios_check_key(uint16_t& key) {
    return check(key, true);
}
bool bios_check_key_enhanced(uint16_t& key) {
    return host::enhanced_keyboard_bios && check(key, false);
}

uint8_t bios_get_shift_flags() {
    host::current_front_end().pump_input();
    return key_flags_in_force ? static_cast<uint8_t>(key_flags | held) : held;
}

uint8_t bios_store_key(uint16_t cx) {
    return host::key_buffer_push(cx, held) ? 0 : 1;
}

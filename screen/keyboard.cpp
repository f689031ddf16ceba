/*
 * Polls the BIOS for keys and folds each key word and the shift flags into the program's own
 * codes. detect_keyboard sets the flag by which check_key and read_key choose their BIOS
 * functions, so it should run before the first poll. The break state and the flush go straight to
 * DOS.
 */
#include "screen/keyboard.h"

#include "platform/dos.h"
#include "platform/pc.h"
#include "screen/double_byte_text.h"
#include "screen/speaker.h"

namespace {

// The enhanced pair until detect_keyboard has run.
bool enhanced_functions = true;

constexpr uint16_t enter_key_word = 0x1C0D;
constexpr uint8_t left_shift_bit = 0x02;

// Must follow the same flag as read_key, so that a key reported here is one that read_key can take
// without waiting.
bool check_key(uint16_t& word) {
    return enhanced_functions ? bios_check_key_enhanced(word) : bios_check_key(word);
}
uint16_t read_key() {
    return enhanced_functions ? bios_read_key_enhanced() : bios_read_key();
}

// Bit 0 any Shift key, 2 Ctrl, 3 Alt.
uint16_t folded_shift_flags() {
    uint16_t flags = bios_get_shift_flags() & 0x0F;
    // Left Shift moves to bit 0, so callers test one bit for either key: 06h (left Shift and Ctrl)
    // becomes 05h.
    if ((flags & left_shift_bit) != 0) flags = (flags & 0x0D) | 0x01;
    return flags;
}

}  // namespace

int detect_keyboard() {
    // The buffer must be empty, or an older key would be read back in place of the stored one.
    flush_keyboard();
    (void)bios_store_key(enter_key_word);
    int result = 1;
    if (bios_read_key_enhanced() == enter_key_word) {
        enhanced_functions = true;
    } else {
        (void)bios_read_key();  // takes the stored key back out
        enhanced_functions = false;
        result = 0;
    }
    flush_keyboard();
    return result;
}

uint16_t poll_key(uint16_t& extended, uint16_t& shift_state_out) {
    uint16_t key_code = 0;
    extended = 0;
    uint16_t word = 0;
    if (check_key(word)) {
        uint8_t character = word & 0xFF;
        word = read_key();
        // Enhanced functions mark the separate cursor keys with E0h, so Left as 4BE0h or 4B00h
        // gives 104Bh.
        if (character == 0x00 || character == 0xE0) {
            key_code = static_cast<uint16_t>(key::extended + (word >> 8));
            extended = 1;
        } else {
            key_code = word & 0xFF;
        }
    }
    shift_state_out = folded_shift_flags();
    return key_code;
}

void flush_keyboard() {
    dos_flush_keyboard(0x00);
}

void settle_keys(int n) {
    flush_keyboard();
    delay(n);
    flush_keyboard();
}

uint8_t get_break_state() {
    return dos_get_break_state();
}

void set_break_state(uint8_t state) {
    dos_set_break_state(state);
}

void upcase_text(char* text) {
    for (char* p = text; *p != '\0'; ++p) {
        auto byte = static_cast<uint8_t>(*p);
        if (is_dbcs_lead(byte)) {
            // A lead byte at the end has no partner; stopping here keeps the loop's step from
            // passing the NUL.
            if (*++p == '\0') break;
        } else {
            *p = upper(*p);
        }
    }
}

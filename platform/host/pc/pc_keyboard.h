// The PC keyboard that the host's keys are turned into: the BIOS key words
// (scan code in the high byte, character in the low byte) of an enhanced
// keyboard with the US layout, and the BIOS shift flags.
#pragma once

#include <cstdint>

namespace host {

struct key_stroke {
    uint16_t word;
    uint8_t shift_flags;
    bool operator==(const key_stroke&) const = default;
};

// Modifiers as terminals report them: the xterm and kitty parameter value
// minus one.
namespace modifier {
constexpr unsigned shift = 0x01;
constexpr unsigned alt = 0x02;
constexpr unsigned ctrl = 0x04;
constexpr unsigned caps_lock = 0x40;
}  // namespace modifier

// The BIOS shift flags of a terminal modifier set. A terminal does not tell
// the left Shift from the right one; it counts as the left.
uint8_t shift_flags_of(unsigned modifiers);

// Keys that send no text of their own.
enum class pc_key : uint8_t {
    f1,
    f2,
    f3,
    f4,
    f5,
    f6,
    f7,
    f8,
    f9,
    f10,
    f11,
    f12,
    // The grey cursor block of an enhanced keyboard (character E0h).
    home,
    up,
    page_up,
    left,
    right,
    end,
    down,
    page_down,
    insert,
    del,
    // The numeric keypad without Num Lock (character 00h).
    pad_home,
    pad_up,
    pad_page_up,
    pad_left,
    pad_centre,
    pad_right,
    pad_end,
    pad_down,
    pad_page_down,
    pad_insert,
    pad_delete,
    // The keypad with Num Lock: the digits, then the point and the four
    // operators (the grey "/" has character 2Fh and scan code E0h).
    pad_0,
    pad_1,
    pad_2,
    pad_3,
    pad_4,
    pad_5,
    pad_6,
    pad_7,
    pad_8,
    pad_9,
    pad_point,
    pad_divide,
    pad_multiply,
    pad_minus,
    pad_plus,
    enter,
    pad_enter,
    escape,
    backspace,
    tab,
};

// The key word of a key with modifiers (Alt before Ctrl before Shift, as the
// BIOS decides); 0 when the PC has no word for the combination.
uint16_t key_word(pc_key key, unsigned modifiers);

// The set-1 scan code of a printable ASCII character's key on the US layout
// (the shifted symbols on their keys); 0 for any other character.
uint8_t scan_code_of(char32_t character);
// The character that Shift makes of a key's unshifted character on the US
// layout; the character itself when Shift does not change it.
char32_t shifted_character(char32_t character);
// The word of an ASCII key struck with Ctrl or Alt (its unshifted
// character); 0 when the PC gives nothing for it.
uint16_t ctrl_key_word(char32_t character);
uint16_t alt_key_word(char32_t character);

// The key that types a C0 control character or DEL: true with key when it
// is a key of its own (Backspace, Tab, Enter, Esc), false with the character
// struck with Ctrl (a letter, or one of 2 [ \\ ] 6 -).
bool control_key(uint8_t control, pc_key& key, char32_t& with_ctrl);

}  // namespace host

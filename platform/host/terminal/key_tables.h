// What the key decoder's parts share: the key tables of the terminals it
// reads (a code or final byte and the PC key it names), the kitty keyboard
// protocol's codes, and the markers of a bracketed paste.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/host/pc/pc_keyboard.h"

namespace host::terminal::key_tables {

constexpr uint8_t esc = 0x1B;
constexpr uint32_t largest_parameter = 10'000'000;

// Event types of the kitty keyboard protocol.
constexpr int key_release = 3;

// Key codes of the kitty keyboard protocol.
namespace kitty {
constexpr uint32_t escape = 27, enter = 13, tab = 9, backspace = 127, ctrl_h = 8;
constexpr uint32_t keypad_0 = 57399, keypad_9 = 57408;
constexpr uint32_t keypad_decimal = 57409, keypad_divide = 57410, keypad_multiply = 57411;
constexpr uint32_t keypad_subtract = 57412, keypad_add = 57413, keypad_enter = 57414;
constexpr uint32_t keypad_equal = 57415, keypad_separator = 57416;
constexpr uint32_t keypad_left = 57417, keypad_begin = 57427;
constexpr uint32_t left_shift = 57441, left_ctrl = 57442, left_alt = 57443;
constexpr uint32_t right_shift = 57447, right_ctrl = 57448, right_alt = 57449;
constexpr uint32_t last_modifier = 57454;
constexpr uint32_t private_first = 57344, private_last = 63743;
}  // namespace kitty

// Bits of the modifier keys held, left and right apart.
namespace held {
constexpr uint8_t left_shift = 0x01, right_shift = 0x02, shift = left_shift | right_shift;
constexpr uint8_t left_ctrl = 0x04, right_ctrl = 0x08, ctrl = left_ctrl | right_ctrl;
constexpr uint8_t left_alt = 0x10, right_alt = 0x20, alt = left_alt | right_alt;
}  // namespace held

struct modifier_key {
    uint32_t code;
    uint8_t bit;
};
constexpr modifier_key modifier_keys[] = {
    {kitty::left_shift, held::left_shift}, {kitty::right_shift, held::right_shift},
    {kitty::left_ctrl, held::left_ctrl},   {kitty::right_ctrl, held::right_ctrl},
    {kitty::left_alt, held::left_alt},     {kitty::right_alt, held::right_alt},
};

// A number or a final byte of a sequence, the key it names, and the
// modifiers the sequence means without saying so.
struct coded_key {
    uint32_t code;
    pc_key key;
    unsigned implied = 0;
};

// "CSI n ~": the Linux console's, rxvt's and xterm's number keys. F13 to F20
// of the Linux console and rxvt are Shift with F3 to F10.
constexpr coded_key tilde_keys[] = {
    {1, pc_key::home},
    {7, pc_key::home},
    {2, pc_key::insert},
    {3, pc_key::del},
    {4, pc_key::end},
    {8, pc_key::end},
    {5, pc_key::page_up},
    {6, pc_key::page_down},
    {11, pc_key::f1},
    {12, pc_key::f2},
    {13, pc_key::f3},
    {14, pc_key::f4},
    {15, pc_key::f5},
    {17, pc_key::f6},
    {18, pc_key::f7},
    {19, pc_key::f8},
    {20, pc_key::f9},
    {21, pc_key::f10},
    {23, pc_key::f11},
    {24, pc_key::f12},
    {25, pc_key::f3, modifier::shift},
    {26, pc_key::f4, modifier::shift},
    {28, pc_key::f5, modifier::shift},
    {29, pc_key::f6, modifier::shift},
    {31, pc_key::f7, modifier::shift},
    {32, pc_key::f8, modifier::shift},
    {33, pc_key::f9, modifier::shift},
    {34, pc_key::f10, modifier::shift},
    {kitty::keypad_begin, pc_key::pad_centre},
};

// "CSI 1;m X" by its final byte; rxvt's lower-case arrows are Shift with
// them.
constexpr coded_key csi_final_keys[] = {
    {'A', pc_key::up},
    {'B', pc_key::down},
    {'C', pc_key::right},
    {'D', pc_key::left},
    {'H', pc_key::home},
    {'F', pc_key::end},
    {'E', pc_key::pad_centre},
    {'G', pc_key::pad_centre},
    {'Z', pc_key::tab, modifier::shift},
    {'a', pc_key::up, modifier::shift},
    {'b', pc_key::down, modifier::shift},
    {'c', pc_key::right, modifier::shift},
    {'d', pc_key::left, modifier::shift},
};
// Only "CSI 1;m P" to "S" are function keys; other parameters are answers
// (a cursor position report ends in R).
constexpr coded_key csi_function_keys[] = {
    {'P', pc_key::f1}, {'Q', pc_key::f2}, {'R', pc_key::f3}, {'S', pc_key::f4}};

// The Linux console's F1 to F5: "CSI [ A" to "E".
constexpr coded_key linux_function_keys[] = {
    {'A', pc_key::f1}, {'B', pc_key::f2}, {'C', pc_key::f3}, {'D', pc_key::f4}, {'E', pc_key::f5}};

// "SS3 X": xterm's cursor and function keys, rxvt's Ctrl with the arrows,
// and the keypad in application mode.
constexpr coded_key ss3_final_keys[] = {
    {'A', pc_key::up},
    {'B', pc_key::down},
    {'C', pc_key::right},
    {'D', pc_key::left},
    {'a', pc_key::up, modifier::ctrl},
    {'b', pc_key::down, modifier::ctrl},
    {'c', pc_key::right, modifier::ctrl},
    {'d', pc_key::left, modifier::ctrl},
    {'H', pc_key::home},
    {'F', pc_key::end},
    {'P', pc_key::f1},
    {'Q', pc_key::f2},
    {'R', pc_key::f3},
    {'S', pc_key::f4},
    {'M', pc_key::pad_enter},
    {'p', pc_key::pad_0},
    {'q', pc_key::pad_1},
    {'r', pc_key::pad_2},
    {'s', pc_key::pad_3},
    {'t', pc_key::pad_4},
    {'u', pc_key::pad_5},
    {'v', pc_key::pad_6},
    {'w', pc_key::pad_7},
    {'x', pc_key::pad_8},
    {'y', pc_key::pad_9},
};

// Keys of the kitty keyboard protocol that type no text.
constexpr coded_key kitty_keys[] = {
    {kitty::escape, pc_key::escape},
    {kitty::enter, pc_key::enter},
    {kitty::tab, pc_key::tab},
    {kitty::backspace, pc_key::backspace},
    {kitty::ctrl_h, pc_key::backspace},
    {kitty::keypad_enter, pc_key::pad_enter},
    {kitty::keypad_decimal, pc_key::pad_point},
    {kitty::keypad_divide, pc_key::pad_divide},
    {kitty::keypad_multiply, pc_key::pad_multiply},
    {kitty::keypad_subtract, pc_key::pad_minus},
    {kitty::keypad_add, pc_key::pad_plus},
    {kitty::keypad_0, pc_key::pad_0},
    {kitty::keypad_0 + 1, pc_key::pad_1},
    {kitty::keypad_0 + 2, pc_key::pad_2},
    {kitty::keypad_0 + 3, pc_key::pad_3},
    {kitty::keypad_0 + 4, pc_key::pad_4},
    {kitty::keypad_0 + 5, pc_key::pad_5},
    {kitty::keypad_0 + 6, pc_key::pad_6},
    {kitty::keypad_0 + 7, pc_key::pad_7},
    {kitty::keypad_0 + 8, pc_key::pad_8},
    {kitty::keypad_9, pc_key::pad_9},
    // The keypad's moves, from KP_LEFT on.
    {kitty::keypad_left, pc_key::pad_left},
    {kitty::keypad_left + 1, pc_key::pad_right},
    {kitty::keypad_left + 2, pc_key::pad_up},
    {kitty::keypad_left + 3, pc_key::pad_down},
    {kitty::keypad_left + 4, pc_key::pad_page_up},
    {kitty::keypad_left + 5, pc_key::pad_page_down},
    {kitty::keypad_left + 6, pc_key::pad_home},
    {kitty::keypad_left + 7, pc_key::pad_end},
    {kitty::keypad_left + 8, pc_key::pad_insert},
    {kitty::keypad_left + 9, pc_key::pad_delete},
    {kitty::keypad_begin, pc_key::pad_centre},
};
// Keypad keys that type the text of a key of the main block.
constexpr uint32_t keypad_equal_text = '=', keypad_separator_text = ',';

template <std::size_t n>
constexpr const coded_key* find_key(const coded_key (&table)[n], uint32_t code) {
    for (const coded_key& entry : table) {
        if (entry.code == code) return &entry;
    }
    return nullptr;
}

inline bool is_upper(char32_t c) {
    return c >= 'A' && c <= 'Z';
}
inline bool is_lower(char32_t c) {
    return c >= 'a' && c <= 'z';
}
inline unsigned shift_if_upper(char32_t c) {
    return is_upper(c) ? modifier::shift : 0;
}

// A bracketed paste begins with "CSI 200 ~" and ends with this.
constexpr std::string_view paste_end = "\x1b[201~";
constexpr uint32_t paste_begin_number = 200;

}  // namespace host::terminal::key_tables

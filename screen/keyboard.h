// Key polling through the BIOS, the DOS break state and upper-casing that
// leaves double-byte characters alone.
#pragma once

#include <cstdint>

// key_code values the program names; ordinary keys are their character.
namespace key {
constexpr uint16_t extended = 0x1000;  // plus the BIOS scan code
constexpr uint16_t f1 = 0x103B;
constexpr uint16_t f2 = 0x103C;
constexpr uint16_t f3 = 0x103D;
constexpr uint16_t f4 = 0x103E;
constexpr uint16_t f5 = 0x103F;
constexpr uint16_t f6 = 0x1040;
constexpr uint16_t f7 = 0x1041;
constexpr uint16_t f8 = 0x1042;
constexpr uint16_t f9 = 0x1043;
constexpr uint16_t f10 = 0x1044;
constexpr uint16_t f11 = 0x1085;
constexpr uint16_t f12 = 0x1086;
constexpr uint16_t shift_f1 = 0x1054;
constexpr uint16_t shift_f2 = 0x1055;
constexpr uint16_t shift_f3 = 0x1056;
constexpr uint16_t shift_f4 = 0x1057;
constexpr uint16_t shift_f5 = 0x1058;
constexpr uint16_t shift_f6 = 0x1059;
constexpr uint16_t shift_f7 = 0x105A;
constexpr uint16_t shift_f8 = 0x105B;
constexpr uint16_t shift_f9 = 0x105C;
constexpr uint16_t shift_f10 = 0x105D;
constexpr uint16_t shift_f11 = 0x1087;
constexpr uint16_t shift_f12 = 0x1088;
constexpr uint16_t home = 0x1047;
constexpr uint16_t up = 0x1048;
constexpr uint16_t page_up = 0x1049;
constexpr uint16_t left = 0x104B;
constexpr uint16_t right = 0x104D;
constexpr uint16_t end = 0x104F;
constexpr uint16_t down = 0x1050;
constexpr uint16_t page_down = 0x1051;
constexpr uint16_t ins = 0x1052;
constexpr uint16_t del = 0x1053;
constexpr uint16_t ctrl_c = 0x03;
constexpr uint16_t ctrl_d = 0x04;
constexpr uint16_t ctrl_e = 0x05;
constexpr uint16_t backspace = 0x08;
constexpr uint16_t tab = 0x09;
constexpr uint16_t enter = 0x0D;
constexpr uint16_t ctrl_r = 0x12;
constexpr uint16_t ctrl_s = 0x13;
constexpr uint16_t ctrl_x = 0x18;
constexpr uint16_t esc = 0x1B;
constexpr uint16_t space = 0x20;
}  // namespace key

// shift_state bits.
namespace shift {
constexpr uint16_t shift_key = 0x01;
constexpr uint16_t ctrl = 0x04;
constexpr uint16_t alt = 0x08;
}  // namespace shift

// 1 when the BIOS has the enhanced functions (and F11, F12); chooses the
// function pair poll_key uses.
int detect_keyboard();
// The waiting key as a key_code, 0 when none; never waits. Writes the
// extended flag and the shift state on every call.
uint16_t poll_key(uint16_t& extended, uint16_t& shift_state_out);
void flush_keyboard();
// Empties the type-ahead, waits n delay ticks, empties it again: keys typed
// before a question cannot answer it.
void settle_keys(int n);
uint8_t get_break_state();
void set_break_state(uint8_t state);
// a-z to A-Z in place; both bytes of a double-byte character stay.
void upcase_text(char* text);
// One letter a-z to A-Z; every other byte as it is.
constexpr char upper(char letter) {
    return (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 'a' + 'A') : letter;
}

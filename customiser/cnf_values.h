// The values of TORV.CNF's fields: numbers and texts.
#pragma once

#include <cstdint>

// A signed decimal number (leading blanks and tabs skipped, an optional
// sign, digits up to the first other character), kept to its low bits
// (8 or 16); when those are 0, the field read again as "0x" and
// hexadecimal digits. So "23", "0x17" and "0x17h" give 23, "017" gives 17,
// "0X17" gives 0 and "-1" gives FFFFh.
uint16_t cnf_number(const char* field, int bits);

// The field as it stands, cut to the slot's size - 1 characters (never in
// the middle of a double-byte character), then NUL bytes to the slot's end.
void cnf_text(const char* field, char* slot, int slot_size);

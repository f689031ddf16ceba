// The first byte of a Shift-JIS double-byte character; the byte after it
// is the character's second half, whatever its value.
#pragma once

#include <cstdint>

inline bool is_shift_jis_lead_byte(char c) {
    auto byte = static_cast<uint8_t>(c);
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

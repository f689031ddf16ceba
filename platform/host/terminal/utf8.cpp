/*
 * Turns code points into UTF-8 and back without keeping any state: one function appends a
 * character's bytes to a string, the other reads a string that must hold a single character.
 */
#include "platform/host/terminal/utf8.h"

namespace host::terminal {

void append_utf8(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

char32_t single_utf8_character(const std::string& text) {
    if (text.empty()) return 0;
    auto first = static_cast<unsigned char>(text[0]);
    // Continuation bytes and 0xF8 upwards also come out as 4 here; the next line turns them away.
    std::size_t length = first < 0x80 ? 1 : (first & 0xE0) == 0xC0 ? 2 : (first & 0xF0) == 0xE0 ? 3 : 4;
    if (text.size() != length || first >= 0xF8 || (first >= 0x80 && first < 0xC0)) return 0;
    // Keeps the lead byte's payload bits: E2 82 AC has length 3, so the mask is 0x0F, and c grows
    // from 0x2 to 0x82 to 0x20AC.
    char32_t c = length == 1 ? first : first & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80) return 0;
        c = (c << 6) | (next & 0x3F);
    }
    return c;
}

}  // namespace host::terminal

#include "platform/host/utf8.h"

#include <cstdint>

namespace host {

char32_t decode_utf8(std::string_view text, std::size_t i, std::size_t& length) {
    length = 1;
    auto byte = [&](std::size_t k) { return static_cast<uint8_t>(text[k]); };
    uint8_t first = byte(i);
    if (first < 0x80) return first;
    std::size_t need;
    char32_t c;
    char32_t minimum;
    if ((first & 0xE0) == 0xC0) {
        need = 1, c = first & 0x1F, minimum = 0x80;
    } else if ((first & 0xF0) == 0xE0) {
        need = 2, c = first & 0x0F, minimum = 0x800;
    } else if ((first & 0xF8) == 0xF0) {
        need = 3, c = first & 0x07, minimum = 0x10000;
    } else {
        return invalid_utf8;
    }
    if (i + need >= text.size()) return invalid_utf8;
    for (std::size_t k = 1; k <= need; ++k) {
        uint8_t next = byte(i + k);
        if ((next & 0xC0) != 0x80) return invalid_utf8;
        c = (c << 6) | (next & 0x3F);
    }
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return invalid_utf8;
    length = need + 1;
    return c;
}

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

char32_t single_utf8_character(std::string_view text) {
    std::size_t length = 0;
    if (text.empty()) return 0;
    char32_t c = decode_utf8(text, 0, length);
    return c == invalid_utf8 || length != text.size() ? 0 : c;
}

}  // namespace host

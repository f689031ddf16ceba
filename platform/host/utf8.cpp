/*
 * Turns UTF-8 bytes into characters and back. The reader carries its state between calls: begins
 * sets up the value, the bytes left and the smallest value allowed, and next adds six bits per
 * following byte. decode_utf8 runs that reader over a text and reports a length above 1 only for a
 * complete, valid sequence.
 */
#include "platform/host/utf8.h"

#include <cstdint>

namespace host {

bool utf8_reader::begins(uint8_t b) {
    // C0h and C1h could only start overlong forms, and bytes above F4h only values past 10FFFFh.
    if (b < 0xC2 || b > 0xF4) return false;
    left = b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    // Keeps the lead byte's payload bits: E3h has left = 2, so the mask is 0Fh and value starts at
    // 3.
    value = b & (0x3F >> left);
    minimum = left == 1 ? 0x80 : left == 2 ? 0x800 : 0x10000;
    return true;
}

int utf8_reader::next(uint8_t b, char32_t& character) {
    if ((b & 0xC0) != 0x80) return -1;
    value = (value << 6) | (b & 0x3F);
    if (--left > 0) return 0;
    character = value;
    // An overlong form such as E0h 80h 80h gives 0, below its minimum of 800h, and is refused, as
    // surrogates are.
    return value >= minimum && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF) ? 1 : 0;
}

char32_t decode_utf8(std::string_view text, std::size_t i, std::size_t& length) {
    length = 1;
    auto first = static_cast<uint8_t>(text[i]);
    if (first < 0x80) return first;
    utf8_reader reader;
    if (!reader.begins(first)) return invalid_utf8;
    for (std::size_t k = i + 1; k < text.size(); ++k) {
        char32_t c = 0;
        int read = reader.next(static_cast<uint8_t>(text[k]), c);
        if (read < 0) return invalid_utf8;
        if (reader.left > 0) continue;
        if (read == 0) return invalid_utf8;
        length = k - i + 1;
        return c;
    }
    return invalid_utf8;
}

void append_utf8(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // The lead byte takes the top bits, each following byte six more: 3042h becomes E3h 81h
        // 82h in the next branch.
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

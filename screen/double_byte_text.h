// Shift-JIS text, byte by byte: which bytes begin a double-byte character,
// how many bytes the character at a place takes, a text's length and its
// cut that keeps characters whole. Every scan of names, paths and typed
// text steps with these, so that a second byte of 5Ch or 2Eh is never
// taken for a backslash or a dot.
#pragma once

#include <cstdint>
#include <cstring>

// Every lead byte of Shift-JIS, 81h to 9Fh or E0h to FCh: names, paths and
// the line editor, where a user-defined character (F0h up) must stay whole.
inline bool is_double_byte_lead(uint8_t byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// The keyboard's narrower test, 81h to 9Fh or E0h to EFh: upper-casing
// typed text has always treated F0h to FCh as single bytes.
inline bool is_dbcs_lead(uint8_t byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xEF);
}

// Bytes the character starting at text[i] takes: 2 for a lead byte with a
// second byte behind it, else 1.
inline int character_length(const char* text, int i) {
    return is_double_byte_lead(static_cast<uint8_t>(text[i])) && text[i + 1] != '\0' ? 2 : 1;
}

// Bytes of text before its NUL: the one length of a text.
inline int length_of(const char* text) {
    return static_cast<int>(std::strlen(text));
}

// At most max_bytes bytes of text and a NUL, never half a double-byte
// character: for texts that may be shortened, such as notes on a row;
// dest may be text itself.
inline void copy_cut(char* dest, const char* text, int max_bytes) {
    int end = 0;
    while (text[end] != '\0') {
        int next = end + character_length(text, end);
        if (next > max_bytes) break;
        end = next;
    }
    std::memmove(dest, text, static_cast<std::size_t>(end));
    dest[end] = '\0';
}

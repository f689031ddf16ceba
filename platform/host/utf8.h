// UTF-8, the text form of host names and of the terminal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace host {

constexpr char32_t invalid_utf8 = 0xFFFFFFFF;

// UTF-8 read a byte at a time: the one reader of the terminal's bytes and
// of host names.
struct utf8_reader {
    char32_t value = 0;
    int left = 0;  // following bytes still to come
    char32_t minimum = 0;
    // A byte that begins a character of more than one byte.
    bool begins(uint8_t b);
    // A following byte: 1 with the character when it completes one, 0
    // when more are to come or (left 0) what came is no character, -1 when
    // b does not belong (the character is dropped, b is to be read afresh).
    int next(uint8_t b, char32_t& character);
};

void append_utf8(char32_t character, std::string& out);
// One character from text[i]; invalid_utf8 and a length of 1 for a byte that
// does not start a well-formed character.
char32_t decode_utf8(std::string_view text, std::size_t i, std::size_t& length);
// The character of a text that is exactly one well-formed character, else 0.
char32_t single_utf8_character(std::string_view text);

}  // namespace host

// UTF-8, the text form of host names and of the terminal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace host {

constexpr char32_t invalid_utf8 = 0xFFFFFFFF;

void append_utf8(char32_t character, std::string& out);
// One character from text[i]; invalid_utf8 and a length of 1 for a byte that
// does not start a well-formed character.
char32_t decode_utf8(std::string_view text, std::size_t i, std::size_t& length);
// The character of a text that is exactly one well-formed character, else 0.
char32_t single_utf8_character(std::string_view text);

}  // namespace host

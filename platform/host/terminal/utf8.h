// UTF-8, the text form between the terminal and this host.
#pragma once

#include <string>

namespace host::terminal {

void append_utf8(char32_t character, std::string& out);
// The character of a complete UTF-8 text of one character; 0 when the text
// is not exactly one well-formed character.
char32_t single_utf8_character(const std::string& text);

}  // namespace host::terminal

// What the host says when a program cannot start. The reason quotes
// environment values as the user gave them, so nothing in it may reach the
// terminal as a control: every byte that could steer it is shown as \xNN.
#pragma once

#include <string>
#include <string_view>

namespace host {

// The text with each control character (below 20h, 7Fh, and 80h to 9Fh
// whether raw or written in UTF-8) and each byte that is not part of
// well-formed UTF-8 written as \xNN.
std::string inert_text(std::string_view text);

// "program: reason" and a line end on standard error, the reason inert.
void report_start_failure(const char* program, std::string_view reason);

}  // namespace host

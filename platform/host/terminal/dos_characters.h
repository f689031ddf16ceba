// Between the characters the terminal speaks (Unicode) and the bytes of the
// DOS machine's code page: 437, or Shift-JIS on a double-byte machine. The
// code page itself is the DOS layer's.
#pragma once

#include <cstdint>

namespace host::terminal {

// The bytes a typed character gives on this machine (1, or 2 for a
// double-byte character); 0 when the code page has no form for it or the
// form is a control code.
int typed_bytes(char32_t character, uint8_t bytes[2]);

// What the screen shows for a byte of code page 437, the control range
// included (00h is blank).
char32_t cp437_glyph(uint8_t byte);

// On a double-byte machine: the character of a lead and trail byte pair (0
// when the pair is not one), and of a single byte. The low codes that DOS/V
// keeps its box pieces at show as single-line box glyphs.
char32_t double_byte_glyph(uint8_t lead, uint8_t trail);
char32_t single_byte_glyph_932(uint8_t byte);

}  // namespace host::terminal

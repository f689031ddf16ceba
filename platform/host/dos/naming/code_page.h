// The code page that DOS names are written in: 437 on a single-byte machine,
// 932 (Shift-JIS) on a double-byte one. Host names are UTF-8; every name
// crosses between the two here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace host::dos {

// 437 or 932; false with a message for any other code page, or when the
// host cannot convert Shift-JIS.
bool select_code_page(int code_page, std::string& error);
int active_code_page();
bool double_byte_machine();

// The first byte of a double-byte character on this machine (never on a
// single-byte one).
bool is_lead_byte(uint8_t byte);
// The bytes that the program's path routines take for lead bytes, whatever
// the machine: 81h to 9Fh and E0h to FCh.
constexpr bool in_lead_byte_range(uint8_t byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}
// The length in bytes of the character that starts at text[i] (1 or 2); a
// lead byte at the end of the text counts as one byte.
std::size_t char_length(std::string_view text, std::size_t i);

// Code page 437: the character of each byte (01h-1Fh and 7Fh as the glyphs
// the PC shows for them), and the byte of a character when it has one.
// Control characters have none.
char32_t cp437_to_unicode(uint8_t byte);
bool unicode_to_cp437(char32_t character, uint8_t& byte);

// A host name in the active code page. A character that has no code page
// form, and a byte that is not UTF-8, becomes substitute; exact is false then.
struct dos_text {
    std::string bytes;
    bool exact;
};
dos_text host_name_to_dos(std::string_view host_name, char substitute);

// DOS bytes as a UTF-8 host name; false when they are not text of the code
// page, or when a character would not come back as the same bytes.
bool dos_name_to_host(std::string_view dos_bytes, std::string& host_name);

}  // namespace host::dos

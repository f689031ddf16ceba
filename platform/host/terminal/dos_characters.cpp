/*
 * Translates single characters between Unicode and the code page, leaving the tables to the DOS
 * layer. Typed characters become one or two bytes in typed_bytes, which asks on each call whether
 * the machine is a double-byte one; the glyph functions go the other way and leave that choice to
 * their caller. Double-byte text passes through the DOS layer's file name conversions, with UTF-8
 * as the form in between.
 */
#include "platform/host/terminal/dos_characters.h"

#include <string>

#include "platform/host/dos/naming/code_page.h"
#include "platform/host/utf8.h"

namespace host::terminal {
namespace {

bool is_control(uint8_t byte) {
    return byte < 0x20 || byte == 0x7F;
}

// DOS/V's frame and line pieces: the corners, the edges and the two
// T-pieces that end a line on a frame.
char32_t dos_v_box_piece(uint8_t byte) {
    switch (byte) {
        case 0x01:
            return U'┌';
        case 0x02:
            return U'┐';
        case 0x03:
            return U'└';
        case 0x04:
            return U'┘';
        case 0x05:
            return U'│';
        case 0x06:
            return U'─';
        case 0x17:
            return U'┤';
        case 0x19:
            return U'├';
        default:
            return 0;
    }
}

char32_t glyph_of_dos_text(const char* bytes, std::size_t count) {
    std::string utf8;
    if (!host::dos::dos_name_to_host(std::string_view(bytes, count), utf8)) return 0;
    return single_utf8_character(utf8);
}

}  // namespace

int typed_bytes(char32_t character, uint8_t bytes[2]) {
    if (!host::dos::double_byte_machine()) {
        uint8_t byte = 0;
        if (!host::dos::unicode_to_cp437(character, byte) || is_control(byte)) return 0;
        bytes[0] = byte;
        return 1;
    }
    std::string utf8;
    append_utf8(character, utf8);
    host::dos::dos_text text = host::dos::host_name_to_dos(utf8, '\0');
    if (!text.exact || text.bytes.empty() || text.bytes.size() > 2) return 0;
    // Only a lone byte can be a control code; the second byte of a Shift-JIS pair is 40h or above.
    if (text.bytes.size() == 1 && is_control(static_cast<uint8_t>(text.bytes[0]))) return 0;
    for (std::size_t i = 0; i < text.bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(text.bytes[i]);
    return static_cast<int>(text.bytes.size());
}

char32_t cp437_glyph(uint8_t byte) {
    return byte == 0 ? U' ' : host::dos::cp437_to_unicode(byte);
}

char32_t double_byte_glyph(uint8_t lead, uint8_t trail) {
    const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    return glyph_of_dos_text(pair, 2);
}

char32_t single_byte_glyph_932(uint8_t byte) {
    // Must come before the control test: the box codes all lie below 20h and would otherwise get
    // their code page 437 glyphs.
    if (char32_t piece = dos_v_box_piece(byte)) return piece;
    if (is_control(byte)) return cp437_glyph(byte);
    const char single = static_cast<char>(byte);
    char32_t glyph = glyph_of_dos_text(&single, 1);
    // A byte that is no character by itself shows as a blank.
    return glyph != 0 ? glyph : U' ';
}

}  // namespace host::terminal

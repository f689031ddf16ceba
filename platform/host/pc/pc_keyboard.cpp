// Key words of the enhanced PC keyboard, as its BIOS builds them.
#include "platform/host/pc/pc_keyboard.h"

#include <iterator>
#include <string_view>

#include "platform/host/pc_machine.h"

namespace host {
namespace {

struct key_words {
    uint16_t plain, shifted, ctrl, alt;
};

constexpr key_words words_of[] = {
    // F1 to F10, then F11 and F12.
    {0x3B00, 0x5400, 0x5E00, 0x6800},
    {0x3C00, 0x5500, 0x5F00, 0x6900},
    {0x3D00, 0x5600, 0x6000, 0x6A00},
    {0x3E00, 0x5700, 0x6100, 0x6B00},
    {0x3F00, 0x5800, 0x6200, 0x6C00},
    {0x4000, 0x5900, 0x6300, 0x6D00},
    {0x4100, 0x5A00, 0x6400, 0x6E00},
    {0x4200, 0x5B00, 0x6500, 0x6F00},
    {0x4300, 0x5C00, 0x6600, 0x7000},
    {0x4400, 0x5D00, 0x6700, 0x7100},
    {0x8500, 0x8700, 0x8900, 0x8B00},
    {0x8600, 0x8800, 0x8A00, 0x8C00},
    // Grey cursor block.
    {0x47E0, 0x47E0, 0x77E0, 0x9700},
    {0x48E0, 0x48E0, 0x8DE0, 0x9800},
    {0x49E0, 0x49E0, 0x84E0, 0x9900},
    {0x4BE0, 0x4BE0, 0x73E0, 0x9B00},
    {0x4DE0, 0x4DE0, 0x74E0, 0x9D00},
    {0x4FE0, 0x4FE0, 0x75E0, 0x9F00},
    {0x50E0, 0x50E0, 0x91E0, 0xA000},
    {0x51E0, 0x51E0, 0x76E0, 0xA100},
    {0x52E0, 0x52E0, 0x92E0, 0xA200},
    {0x53E0, 0x53E0, 0x93E0, 0xA300},
    // Keypad; Alt with a keypad key enters a character code on a PC, which
    // a terminal cannot do.
    {0x4700, 0x4700, 0x7700, 0},
    {0x4800, 0x4800, 0x8D00, 0},
    {0x4900, 0x4900, 0x8400, 0},
    {0x4B00, 0x4B00, 0x7300, 0},
    {0x4C00, 0x4C00, 0x8F00, 0},
    {0x4D00, 0x4D00, 0x7400, 0},
    {0x4F00, 0x4F00, 0x7500, 0},
    {0x5000, 0x5000, 0x9100, 0},
    {0x5100, 0x5100, 0x7600, 0},
    {0x5200, 0x5200, 0x9200, 0},
    {0x5300, 0x5300, 0x9300, 0},
    // Keypad with Num Lock: Ctrl and Alt with a digit give nothing a
    // program sees; the point and the operators are the same with any
    // modifier.
    {0x5230, 0x5230, 0, 0},
    {0x4F31, 0x4F31, 0, 0},
    {0x5032, 0x5032, 0, 0},
    {0x5133, 0x5133, 0, 0},
    {0x4B34, 0x4B34, 0, 0},
    {0x4C35, 0x4C35, 0, 0},
    {0x4D36, 0x4D36, 0, 0},
    {0x4737, 0x4737, 0, 0},
    {0x4838, 0x4838, 0, 0},
    {0x4939, 0x4939, 0, 0},
    {0x532E, 0x532E, 0x532E, 0x532E},
    {0xE02F, 0xE02F, 0xE02F, 0xE02F},
    {0x372A, 0x372A, 0x372A, 0x372A},
    {0x4A2D, 0x4A2D, 0x4A2D, 0x4A2D},
    {0x4E2B, 0x4E2B, 0x4E2B, 0x4E2B},
    // Enter, keypad Enter, Esc, Backspace, Tab.
    {0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},
    {0xE00D, 0xE00D, 0xE00A, 0xA600},
    {0x011B, 0x011B, 0x011B, 0x0100},
    {0x0E08, 0x0E08, 0x0E7F, 0x0E00},
    {0x0F09, 0x0F00, 0x9400, 0xA500},
};
static_assert(std::size(words_of) == static_cast<int>(pc_key::tab) + 1);

// The four rows of the US layout, unshifted and shifted, and the scan code
// of each row's first key.
constexpr std::string_view layout_rows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`", "\\zxcvbnm,./"};
constexpr std::string_view shifted_rows[] = {"!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"~", "|ZXCVBNM<>?"};
constexpr uint8_t first_scan_of_row[] = {0x02, 0x10, 0x1E, 0x2B};
constexpr uint8_t space_scan = 0x39;
// Alt with a key of the digit row gives 78h and up instead of its scan code.
constexpr uint8_t digit_row_first = 0x02, digit_row_last = 0x0D, alt_digit_offset = 0x76;

}  // namespace

uint8_t shift_flags_of(unsigned modifiers) {
    uint8_t flags = 0;
    if ((modifiers & modifier::shift) != 0) flags |= shift_bit::left_shift;
    if ((modifiers & modifier::ctrl) != 0) flags |= shift_bit::ctrl;
    if ((modifiers & modifier::alt) != 0) flags |= shift_bit::alt;
    return flags;
}

uint16_t key_word(pc_key key, unsigned modifiers) {
    const key_words& words = words_of[static_cast<int>(key)];
    if ((modifiers & modifier::alt) != 0) return words.alt;
    if ((modifiers & modifier::ctrl) != 0) return words.ctrl;
    if ((modifiers & modifier::shift) != 0) return words.shifted;
    return words.plain;
}

uint8_t scan_code_of(char32_t character) {
    if (character == ' ') return space_scan;
    if (character < 0x21 || character > 0x7E) return 0;
    for (int row = 0; row < 4; ++row) {
        auto at = layout_rows[row].find(static_cast<char>(character));
        if (at == std::string_view::npos) at = shifted_rows[row].find(static_cast<char>(character));
        if (at != std::string_view::npos) return static_cast<uint8_t>(first_scan_of_row[row] + at);
    }
    return 0;
}

char32_t shifted_character(char32_t character) {
    if (character > 0x7E) return character;
    for (int row = 0; row < 4; ++row) {
        auto at = layout_rows[row].find(static_cast<char>(character));
        if (at != std::string_view::npos) return static_cast<unsigned char>(shifted_rows[row][at]);
    }
    return character;
}

uint16_t ctrl_key_word(char32_t character) {
    uint8_t scan = scan_code_of(character);
    if (character >= 'a' && character <= 'z') return static_cast<uint16_t>(scan << 8 | (character - 0x60));
    switch (character) {
        case '[':
        case '\\':
        case ']':
            return static_cast<uint16_t>(scan << 8 | (character - 0x40));
        case '2':
            return 0x0300;  // NUL
        case '6':
            return 0x071E;
        case '-':
            return 0x0C1F;
        case ' ':
            return 0x3920;
        default:
            return 0;
    }
}

bool control_key(uint8_t control, pc_key& key, char32_t& with_ctrl) {
    struct own_key {
        uint8_t control;
        pc_key key;
    };
    constexpr own_key own_keys[] = {
        {0x08, pc_key::backspace}, {0x09, pc_key::tab},       {0x0D, pc_key::enter},
        {0x1B, pc_key::escape},    {0x7F, pc_key::backspace},
    };
    for (const own_key& own : own_keys) {
        if (own.control == control) {
            key = own.key;
            return true;
        }
    }
    constexpr char32_t after_letters[] = {'[', '\\', ']', '6', '-'};
    if (control == 0x00)
        with_ctrl = '2';
    else if (control <= 0x1A)
        with_ctrl = 'a' + control - 1;
    else
        with_ctrl = after_letters[(control & 0x1F) - 0x1B];
    return false;
}

uint16_t alt_key_word(char32_t character) {
    if (character == ' ') return 0x3920;
    uint8_t scan = scan_code_of(character);
    if (scan == 0) return 0;
    if (scan >= digit_row_first && scan <= digit_row_last) scan += alt_digit_offset;
    return static_cast<uint16_t>(scan << 8);
}

}  // namespace host

// DOS's rules for 8.3 names and wild cards.
#include "platform/host/dos/naming/dos_name.h"

#include <cstring>

#include "platform/host/dos/naming/code_page.h"

namespace host::dos {

namespace {

bool is_trail_byte(uint8_t byte) {
    return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

// The bytes of the character beyond ASCII at i of a part of a name, 0 when
// it may not stand there.
std::size_t wide_char_length(std::string_view part, std::size_t i) {
    uint8_t byte = static_cast<uint8_t>(part[i]);
    if (is_lead_byte(byte))
        return i + 1 < part.size() && is_trail_byte(static_cast<uint8_t>(part[i + 1])) ? 2 : 0;
    return is_name_char(byte) ? 1 : 0;
}

// The bytes of the character at i of a part of a name, 0 when it may not
// stand there; wild lets "?" and "*" stand too.
inline std::size_t part_char_length(std::string_view part, std::size_t i, bool wild) {
    uint8_t byte = static_cast<uint8_t>(part[i]);
    if (is_ascii(byte)) return (wild && (byte == '?' || byte == '*')) || ascii_name_char.is[byte] ? 1 : 0;
    return wide_char_length(part, i);
}

bool valid_part(std::string_view part, bool wild) {
    for (std::size_t i = 0, length = 0; i < part.size(); i += length) {
        length = part_char_length(part, i, wild);
        if (length == 0) return false;
    }
    return true;
}

// Code page 437's letters beyond ASCII that have both cases there, lower
// then upper; accented letters without an upper-case form keep their
// accent rather than lose it.
constexpr uint8_t cp437_case_pairs[][2] = {
    {0x81, 0x9A},  // ü Ü
    {0x82, 0x90},  // é É
    {0x84, 0x8E},  // ä Ä
    {0x86, 0x8F},  // å Å
    {0x87, 0x80},  // ç Ç
    {0x91, 0x92},  // æ Æ
    {0x94, 0x99},  // ö Ö
    {0xA4, 0xA5},  // ñ Ñ
};

char other_case(char c, bool to_upper) {
    auto byte = static_cast<uint8_t>(c);
    char from = to_upper ? 'a' : 'A';
    if (c >= from && c <= from + 25) return static_cast<char>(c - from + (to_upper ? 'A' : 'a'));
    if (is_ascii(byte) || active_code_page() != 437) return c;
    for (const auto& pair : cp437_case_pairs)
        if (byte == pair[to_upper ? 0 : 1]) return static_cast<char>(pair[to_upper ? 1 : 0]);
    return c;
}

std::string change_case(std::string_view name, bool to_upper) {
    std::string out(name);
    for (std::size_t i = 0; i < out.size();) {
        std::size_t length = is_ascii(static_cast<uint8_t>(out[i])) ? 1 : char_length(out, i);
        if (length == 1) out[i] = other_case(out[i], to_upper);
        i += length;
    }
    return out;
}

// Copies a part into its padded field, "*" filling the rest with "?";
// characters beyond the field are dropped, a double-byte one whole.
void fill_field(std::string_view part, char* field, std::size_t width) {
    std::memset(field, ' ', width);
    std::size_t out = 0;
    for (std::size_t i = 0; i < part.size() && out < width;) {
        if (part[i] == '*') {
            std::memset(field + out, '?', width - out);
            return;
        }
        std::size_t length = char_length(part, i);
        if (out + length > width) return;
        std::memcpy(field + out, part.data() + i, length);
        out += length;
        i += length;
    }
}

}  // namespace

bool is_name_char(uint8_t byte) {
    if (is_ascii(byte)) return ascii_name_char.is[byte];
    return double_byte_machine() || !in_lead_byte_range(byte);
}

char upcase_char(char c) {
    return other_case(c, true);
}
std::string upcase_name(std::string_view name) {
    return change_case(name, true);
}
std::string downcase_name(std::string_view name) {
    return change_case(name, false);
}

// One pass over the name, the commonest question of a read of a big
// directory: a dot is never part of a character (no trail byte is one).
bool is_plain_8_3(std::string_view name) {
    constexpr std::size_t none = std::string_view::npos;
    if (name.size() > 12) return false;
    std::size_t dot = none;
    for (std::size_t i = 0; i < name.size();) {
        auto byte = static_cast<uint8_t>(name[i]);
        if (is_ascii(byte) && ascii_name_char.is[byte]) {  // most bytes
            ++i;
            continue;
        }
        if (byte == '.') {
            if (dot != none) return false;
            dot = i++;
            continue;
        }
        std::size_t length = is_ascii(byte) ? 0 : wide_char_length(name, i);
        if (length == 0) return false;
        i += length;
    }
    std::size_t base = dot == none ? name.size() : dot;
    std::size_t ext = dot == none ? 1 : name.size() - dot - 1;
    return base >= 1 && base <= 8 && ext >= 1 && ext <= 3;
}

bool is_device_name(std::string_view name) {
    static constexpr std::string_view devices[] = {"CON", "PRN", "AUX", "NUL", "CLOCK$"};
    // Every device name starts with one of these letters: most names are
    // passed at the first byte.
    if (name.size() < 3) return false;
    switch (name[0]) {
        case 'A':
        case 'C':
        case 'L':
        case 'N':
        case 'P':
            break;
        default:
            return false;
    }
    std::string_view base = name.substr(0, name.find('.'));
    for (std::string_view device : devices)
        if (base == device) return true;
    return base.size() == 4 && (base.substr(0, 3) == "COM" || base.substr(0, 3) == "LPT") && base[3] >= '1' &&
           base[3] <= '9';
}

bool canonical_name(std::string_view component, std::string& name) {
    if (!component.empty() && component.back() == '.' && component.find('.') == component.size() - 1)
        component.remove_suffix(1);
    name = upcase_name(component);
    return is_plain_8_3(name);
}

void fcb_form(std::string_view name, char (&fcb)[fcb_length]) {
    if (name == "." || name == "..") {
        std::memset(fcb, ' ', fcb_length);
        std::memcpy(fcb, name.data(), name.size());
        return;
    }
    std::size_t dot = name.find('.');
    fill_field(name.substr(0, dot), fcb, 8);
    fill_field(dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1), fcb + 8, 3);
}

bool fcb_pattern(std::string_view pattern, char (&fcb)[fcb_length]) {
    std::string upper = upcase_name(pattern);
    if (upper == "." || upper == "..") {
        fcb_form(upper, fcb);
        return true;
    }
    std::string_view text = upper;
    std::size_t dot = text.find('.');
    std::string_view base = text.substr(0, dot);
    std::string_view ext = dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
    if (base.empty() || ext.find('.') != std::string_view::npos) return false;
    if (!valid_part(base, true) || !valid_part(ext, true)) return false;
    fill_field(base, fcb, 8);
    fill_field(ext, fcb + 8, 3);
    return true;
}

bool fcb_match(const char (&pattern)[fcb_length], const char (&fcb)[fcb_length]) {
    for (std::size_t i = 0; i < fcb_length; ++i)
        if (pattern[i] != '?' && pattern[i] != fcb[i]) return false;
    return true;
}

bool has_wild_cards(std::string_view component) {
    return component.find_first_of("*?") != std::string_view::npos;
}

}  // namespace host::dos

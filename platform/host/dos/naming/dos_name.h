// DOS's rules for names: the characters an 8.3 name may hold, its case, and
// the 11-byte blank-padded form in which find first matches wild cards.
// Every routine steps over the second byte of a double-byte character.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace host::dos {

// A single-byte character that may stand in an 8.3 name. Besides the
// characters DOS forbids, a single-byte machine refuses the lead-byte range,
// which the program's path routines would misread.
bool is_name_char(uint8_t byte);

// An ASCII byte is the same character on every machine: never a lead byte,
// and of two cases only from a to z. Names of ASCII alone, most names, are
// made from these without asking the code page.
constexpr bool is_ascii(uint8_t byte) {
    return byte < 0x80;
}
struct ascii_name_chars {
    bool is[0x80] = {};
    constexpr ascii_name_chars() {
        for (int byte = 0x20; byte < 0x7F; ++byte)
            is[byte] = true;
        for (const char* c = " \"*+,./:;<=>?[\\]|"; *c != '\0'; ++c)
            is[static_cast<uint8_t>(*c)] = false;
    }
};
inline constexpr ascii_name_chars ascii_name_char;  // is_name_char of an ASCII byte
constexpr char ascii_upcase(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Letters change case by the code page's case table: a to z, and on code
// page 437 the letters beyond ASCII that it has in both cases; second bytes
// of double-byte characters never do.
char upcase_char(char c);  // a single-byte character
std::string upcase_name(std::string_view name);
std::string downcase_name(std::string_view name);

// A host name (already in the code page and upper case) that DOS can show as
// it stands: 1 to 8 characters, then optionally a dot and 1 to 3 more.
bool is_plain_8_3(std::string_view name);

// CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9 and CLOCK$, with any
// extension (an upper-case name).
bool is_device_name(std::string_view name);

// A name as a program passes it: "NAME", "NAME.EXT", or "NAME." for a name
// without extension. Gives the name as DOS stores it (upper case, no
// trailing dot); false for anything DOS would not accept as a file name.
bool canonical_name(std::string_view component, std::string& name);

constexpr std::size_t fcb_length = 11;
// The blank-padded name and extension of a DOS name ("." and ".." as they
// stand).
void fcb_form(std::string_view name, char (&fcb)[fcb_length]);
// A search pattern in that form: "*" fills the rest of its part with "?",
// parts too long are cut as DOS cuts them. False for characters that no
// name can hold.
bool fcb_pattern(std::string_view pattern, char (&fcb)[fcb_length]);
// "?" matches any byte, the padding included.
bool fcb_match(const char (&pattern)[fcb_length], const char (&fcb)[fcb_length]);

bool has_wild_cards(std::string_view component);

}  // namespace host::dos

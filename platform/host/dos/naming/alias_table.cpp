// The forms of DOS names for host names.
#include "platform/host/dos/naming/alias_table.h"

#include <cstring>

#include "platform/host/dos/naming/code_page.h"
#include "platform/host/dos/naming/dos_name.h"

namespace host::dos {

namespace {

// What an alias shows of a character, upper-cased already: "_" for one
// DOS refuses, 0 for a blank or a dot, which it drops.
constexpr char shown_in_alias(char upper, bool name_char) {
    if (upper == ' ' || upper == '.') return '\0';
    return name_char ? upper : '_';
}

// Of each ASCII byte, made once.
struct ascii_alias_chars {
    char of[0x80] = {};
    constexpr ascii_alias_chars() {
        for (int byte = 0; byte < 0x80; ++byte) {
            char upper = ascii_upcase(static_cast<char>(byte));
            of[byte] = shown_in_alias(upper, ascii_name_char.is[static_cast<uint8_t>(upper)]);
        }
    }
};
constexpr ascii_alias_chars ascii_alias_char;

char alias_char(char c) {
    auto byte = static_cast<uint8_t>(c);
    if (is_ascii(byte)) return ascii_alias_char.of[byte];
    char upper = upcase_char(c);
    return shown_in_alias(upper, is_name_char(static_cast<uint8_t>(upper)));
}

// The characters of an alias part, as many as fit width bytes: letters
// upper-cased, blanks and dots dropped, whatever DOS refuses made "_";
// double-byte characters stay whole. Its length.
uint8_t alias_part(std::string_view text, std::size_t width, char* out) {
    std::size_t used = 0;
    for (std::size_t i = 0; i < text.size();) {
        auto byte = static_cast<uint8_t>(text[i]);
        std::size_t length = is_ascii(byte) ? 1 : char_length(text, i);
        if (length == 2) {
            if (used + 2 > width) break;
            std::memcpy(out + used, text.data() + i, 2);
            used += 2;
        } else {
            char c = alias_char(text[i]);
            if (c != '\0') {
                if (used + 1 > width) break;
                out[used++] = c;
            }
        }
        i += length;
    }
    return static_cast<uint8_t>(used);
}

bool all_ascii(std::string_view text) {
    for (char c : text)
        if (!is_ascii(static_cast<uint8_t>(c))) return false;
    return true;
}

// The longest start of text of at most width bytes that splits no
// double-byte character.
std::string_view cut(std::string_view text, std::size_t width) {
    if (text.size() <= width) return text;
    if (!double_byte_machine()) return text.substr(0, width);
    std::size_t end = 0;
    while (end < text.size()) {
        std::size_t length = char_length(text, end);
        if (end + length > width) break;
        end += length;
    }
    return text.substr(0, end);
}

void store(short_name& out, std::string_view name) {
    std::memcpy(out.text, name.data(), name.size());
    out.text[name.size()] = '\0';
    out.length = static_cast<uint8_t>(name.size());
}

constexpr std::size_t longest_base = 6;

uint64_t fnv1a(uint64_t hash, std::string_view bytes) {
    for (char c : bytes)
        hash = (hash ^ static_cast<uint8_t>(c)) * 0x100000001B3ull;
    return hash;
}

// The upper case of an ASCII name of at most 12 bytes into upper, NULs
// after it; false for a name with a byte beyond ASCII. Eight bytes at a
// time: a byte from a to z is the one whose high bit adding 80h - 'a'
// sets and adding 7Fh - 'z' does not (no byte below 80h carries into the
// next).
bool ascii_upcased(std::string_view name, char (&upper)[16]) {
    constexpr uint64_t ones = 0x0101010101010101ull, highs = ones * 0x80;
    uint64_t words[2] = {0, 0};
    std::memcpy(words, name.data(), name.size());
    for (uint64_t& word : words) {
        if ((word & highs) != 0) return false;
        uint64_t lower = ((word + ones * (0x80 - 'a')) ^ (word + ones * (0x7F - 'z'))) & highs;
        word -= lower >> 2;
    }
    std::memcpy(upper, words, sizeof upper);
    return true;
}

// An upper-cased name that DOS can show as it stands. On DOS a device's
// name opens the device: such a file gets an alias, so that a copy, a view
// or a delete always reaches the file.
bool can_stand(std::string_view upper) {
    return is_plain_8_3(upper) && !is_device_name(upper);
}

bool store_if_plain(std::string_view upper, short_name& name) {
    if (!can_stand(upper)) return false;
    store(name, upper);
    return true;
}

}  // namespace

bool plain_name_of(std::string_view host_name, short_name& name) {
    // Most names: the same bytes in every code page, no conversion; none
    // of more than 12 bytes is an 8.3 name.
    char upper[16];
    if (host_name.size() <= 12 && ascii_upcased(host_name, upper)) {
        if (!can_stand({upper, host_name.size()})) return false;
        static_assert(sizeof name.text <= sizeof upper);
        std::memcpy(name.text, upper, sizeof name.text);  // the name and the NULs after it
        name.length = static_cast<uint8_t>(host_name.size());
        return true;
    }
    if (all_ascii(host_name)) return false;
    if (host_name.size() > 12 * 3) return false;  // no character takes more than three bytes
    dos_text text = host_name_to_dos(host_name, '_');
    return text.exact && store_if_plain(upcase_name(text.bytes), name);
}

void known_plain_name(std::string_view host_name, short_name& name) {
    // Names beyond ASCII, few, are made the whole way.
    if (host_name.size() > 12 || !all_ascii(host_name)) {
        if (!plain_name_of(host_name, name)) name = short_name{{0}, 0};
        return;
    }
    for (std::size_t i = 0; i < host_name.size(); ++i)
        name.text[i] = ascii_upcase(host_name[i]);
    name.text[host_name.size()] = '\0';
    name.length = static_cast<uint8_t>(host_name.size());
}

alias_stem stem_of(std::string_view host_name) {
    // An alias shows at most six characters of the base (one digit and "~"
    // take the rest) and three of the extension: only those are made.
    std::string dos_bytes;
    bool ascii = all_ascii(host_name);
    if (!ascii) dos_bytes = host_name_to_dos(host_name, '_').bytes;
    std::string_view text = ascii ? host_name : std::string_view(dos_bytes);
    std::size_t start = text.find_first_not_of('.');
    text = start == std::string_view::npos ? std::string_view{} : text.substr(start);
    std::size_t dot = text.rfind('.');
    alias_stem s;
    if (dot == std::string_view::npos) {
        s.base_length = alias_part(text, longest_base, s.base);
    } else {
        s.base_length = alias_part(text.substr(0, dot), longest_base, s.base);
        s.ext_length = alias_part(text.substr(dot + 1), 3, s.ext);
    }
    if (s.base_length == 0) s.base[s.base_length++] = '_';
    return s;
}

uint64_t alias_stem::counter_key() const {
    return fnv1a(fnv1a(0xCBF29CE484222325ull, cut(base_view(), 6)) ^ '.', ext_view());
}

void alias_with(const alias_stem& stem, uint32_t number, short_name& name) {
    char digits[8];
    int count = 0;
    for (uint32_t n = number; n != 0 || count == 0; n /= 10)
        digits[count++] = static_cast<char>('0' + n % 10);
    std::string_view base = cut(stem.base_view(), 8 - 1 - static_cast<std::size_t>(count));
    std::size_t length = base.size();
    std::memcpy(name.text, base.data(), length);
    name.text[length++] = '~';
    while (count > 0)
        name.text[length++] = digits[--count];
    if (stem.ext_length != 0) {
        name.text[length++] = '.';
        std::memcpy(name.text + length, stem.ext, stem.ext_length);
        length += stem.ext_length;
    }
    name.text[length] = '\0';
    name.length = static_cast<uint8_t>(length);
}

uint32_t alias_number_in(std::string_view dos_name) {
    std::size_t tilde = dos_name.rfind('~');
    if (tilde == std::string_view::npos) return 0;
    uint32_t number = 0;
    for (std::size_t i = tilde + 1; i < dos_name.size() && dos_name[i] != '.'; ++i) {
        if (dos_name[i] < '0' || dos_name[i] > '9' || number > last_alias_number) return 0;
        number = number * 10 + static_cast<uint32_t>(dos_name[i] - '0');
    }
    return number <= last_alias_number ? number : 0;
}

}  // namespace host::dos

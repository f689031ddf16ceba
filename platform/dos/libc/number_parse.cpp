// strtol: leading blanks, a sign, digits of the base (0: by the prefix, 0x
// for 16, 0 for 8); a value past the range of long gives the nearest end
// of the range, as the C library's does.
#include <cstdlib>

namespace {

constexpr long long_max = 0x7FFFFFFFL;

bool is_blank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 99;
}

int base_from_prefix(const char*& text, int base) {
    bool hex_prefix = text[0] == '0' && (text[1] == 'x' || text[1] == 'X') && digit_value(text[2]) < 16;
    if ((base == 0 || base == 16) && hex_prefix) {
        text += 2;
        return 16;
    }
    if (base == 0) return text[0] == '0' ? 8 : 10;
    return base;
}

}  // namespace

extern "C" long strtol(const char* text, char** end, int base) {
    const char* start = text;
    while (is_blank(*text))
        ++text;
    bool negative = *text == '-';
    if (*text == '+' || *text == '-') ++text;
    base = base_from_prefix(text, base);
    unsigned long limit =
        negative ? static_cast<unsigned long>(long_max) + 1 : static_cast<unsigned long>(long_max);
    unsigned long value = 0;
    bool any = false, over = false;
    for (; base >= 2 && base <= 36 && digit_value(*text) < base; ++text) {
        any = true;
        unsigned long digit = static_cast<unsigned long>(digit_value(*text));
        if (value > (limit - digit) / static_cast<unsigned long>(base)) over = true;
        if (!over) value = value * static_cast<unsigned long>(base) + digit;
    }
    if (end != nullptr) *end = const_cast<char*>(any ? text : start);
    if (over) return negative ? -long_max - 1 : long_max;
    return negative ? static_cast<long>(0 - value) : static_cast<long>(value);
}

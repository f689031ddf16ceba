/*
 * Converts fields to numbers and to texts of fixed size. Bad input is not reported: a field
 * without a number simply gives 0.
 */
#include "customiser/cnf_values.h"

#include "customiser/shift_jis.h"

namespace {

const char* skip_blanks(const char* p) {
    while (*p == ' ' || *p == '\t')
        ++p;
    return p;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Arithmetic wraps: only the low bits are kept in the end.
uint32_t decimal_value(const char* field) {
    const char* p = skip_blanks(field);
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    uint32_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = value * 10 + static_cast<uint32_t>(*p - '0');
    return negative ? 0u - value : value;
}

uint32_t hexadecimal_value(const char* field) {
    const char* p = skip_blanks(field);
    if (p[0] != '0' || p[1] != 'x') return 0;
    uint32_t value = 0;
    for (p += 2; hex_digit(*p) >= 0; ++p)
        value = value * 16 + static_cast<uint32_t>(hex_digit(*p));
    return value;
}

}  // namespace

uint16_t cnf_number(const char* field, int bits) {
    // The shift needs bits below 32, and the return type keeps 16 at most.
    uint32_t mask = (1u << bits) - 1;
    uint32_t value = decimal_value(field) & mask;
    // Decimal reading of "0x17" stops at the x with 0, which leads to the hexadecimal pass; a true
    // zero goes through both and stays 0.
    if (value == 0) value = hexadecimal_value(field) & mask;
    return static_cast<uint16_t>(value);
}

void cnf_text(const char* field, char* slot, int slot_size) {
    int length = 0;
    while (field[length] != '\0' && length < slot_size - 1) {
        int width = is_shift_jis_lead_byte(field[length]) && field[length + 1] != '\0' ? 2 : 1;
        // In a six-byte slot, four single bytes followed by a double-byte character stop at length
        // 4, since 4 + 2 exceeds 5.
        if (length + width > slot_size - 1) break;
        length += width;
    }
    for (int i = 0; i < slot_size; ++i)
        slot[i] = i < length ? field[i] : '\0';
}

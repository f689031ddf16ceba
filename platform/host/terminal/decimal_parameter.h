// Decimal numbers as the parameters of escape sequences are written.
#pragma once

#include <string>

namespace host::terminal {

inline void append_number(unsigned value, std::string& out) {
    char digits[12];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0)
        out += digits[--n];
}

}  // namespace host::terminal

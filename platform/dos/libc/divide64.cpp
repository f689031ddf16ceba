// The 64-bit divisions the compiler calls for. The compiler's own helper
// library is 32-bit code that cannot run in a 16-bit segment, so these are
// built like the rest of the program. Shift and subtract: the program
// divides 64-bit numbers only to show sizes.
#include <cstdint>

namespace {

uint64_t divide(uint64_t dividend, uint64_t divisor, uint64_t& remainder) {
    uint64_t quotient = 0;
    remainder = 0;
    for (int bit = 63; bit >= 0; --bit) {
        remainder = (remainder << 1) | ((dividend >> bit) & 1);
        if (remainder >= divisor) {
            remainder -= divisor;
            quotient |= uint64_t{1} << bit;
        }
    }
    return quotient;
}

uint64_t magnitude(int64_t value) {
    return value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

}  // namespace

extern "C" {

uint64_t __udivdi3(uint64_t dividend, uint64_t divisor) {
    uint64_t remainder;
    return divide(dividend, divisor, remainder);
}

uint64_t __umoddi3(uint64_t dividend, uint64_t divisor) {
    uint64_t remainder;
    divide(dividend, divisor, remainder);
    return remainder;
}

int64_t __divdi3(int64_t dividend, int64_t divisor) {
    uint64_t remainder;
    uint64_t quotient = divide(magnitude(dividend), magnitude(divisor), remainder);
    return (dividend < 0) != (divisor < 0) ? -static_cast<int64_t>(quotient) : static_cast<int64_t>(quotient);
}

int64_t __moddi3(int64_t dividend, int64_t divisor) {
    uint64_t remainder;
    divide(magnitude(dividend), magnitude(divisor), remainder);
    return dividend < 0 ? -static_cast<int64_t>(remainder) : static_cast<int64_t>(remainder);
}

}  // extern "C"

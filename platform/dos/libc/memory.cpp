// The memory functions. (Built with loop pattern recognition off, so that
// the compiler does not turn these loops into calls of themselves.)
#include <cstdint>
#include <cstring>

extern "C" {

void* memcpy(void* to, const void* from, size_t count) {
    auto* target = static_cast<uint8_t*>(to);
    const auto* source = static_cast<const uint8_t*>(from);
    while (count-- > 0)
        *target++ = *source++;
    return to;
}

void* memmove(void* to, const void* from, size_t count) {
    auto* target = static_cast<uint8_t*>(to);
    const auto* source = static_cast<const uint8_t*>(from);
    if (target <= source) return memcpy(to, from, count);
    while (count-- > 0)
        target[count] = source[count];
    return to;
}

void* memset(void* to, int value, size_t count) {
    auto* target = static_cast<uint8_t*>(to);
    while (count-- > 0)
        *target++ = static_cast<uint8_t>(value);
    return to;
}

int memcmp(const void* a, const void* b, size_t count) {
    const auto* left = static_cast<const uint8_t*>(a);
    const auto* right = static_cast<const uint8_t*>(b);
    for (; count > 0; --count, ++left, ++right) {
        if (*left != *right) return *left - *right;
    }
    return 0;
}

}  // extern "C"

// The string functions.
#include <cstdint>
#include <cstring>

extern "C" {

size_t strlen(const char* text) {
    size_t length = 0;
    while (text[length] != 0)
        ++length;
    return length;
}

char* strcpy(char* to, const char* from) {
    // The extra byte is the closing zero: "abc" copies four bytes.
    return static_cast<char*>(memcpy(to, from, strlen(from) + 1));
}

char* strcat(char* to, const char* from) {
    strcpy(to + strlen(to), from);
    return to;
}

int strcmp(const char* a, const char* b) {
    while (*a != 0 && *a == *b) {
        ++a;
        ++b;
    }
    // Compared as unsigned, so 80h sorts after 7Fh even where char is signed.
    return static_cast<uint8_t>(*a) - static_cast<uint8_t>(*b);
}

int strncmp(const char* a, const char* b, size_t count) {
    for (; count > 0; --count, ++a, ++b) {
        // Equal zeros end the comparison here with 0, before either string is overrun.
        if (*a != *b || *a == 0) return static_cast<uint8_t>(*a) - static_cast<uint8_t>(*b);
    }
    return 0;
}

char* strchr(const char* text, int character) {
    for (;; ++text) {
        // Tested before the end check, so a search for 0 finds the terminator.
        if (*text == static_cast<char>(character)) return const_cast<char*>(text);
        if (*text == 0) return nullptr;
    }
}

}  // extern "C"

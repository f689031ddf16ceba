/*
 * Decodes the reason one UTF-8 character at a time, copying ordinary ones unchanged and spelling
 * the others' bytes in hex, then prints it.
 */
#include "platform/host/dos/services/start_message.h"

#include <cstdint>
#include <cstdio>

#include "platform/host/utf8.h"

namespace host {

namespace {

bool is_control(char32_t character) {
    return character < 0x20 || (character >= 0x7F && character <= 0x9F);
}

void append_escaped(std::string_view bytes, std::string& out) {
    static const char hex[] = "0123456789ABCDEF";
    for (char c : bytes) {
        // Where char is signed, 9Bh would shift to a negative index; unsigned, it gives 9 and 11,
        // so \x9B.
        uint8_t byte = static_cast<uint8_t>(c);
        out += "\\x";
        out += hex[byte >> 4];
        out += hex[byte & 0x0F];
    }
}

}  // namespace

std::string inert_text(std::string_view text) {
    std::string out;
    // Advances only by the decoded length, which must therefore never be 0.
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = 0;
        char32_t character = decode_utf8(text, i, length);
        std::string_view bytes = text.substr(i, length);
        if (character == invalid_utf8 || is_control(character))
            append_escaped(bytes, out);
        else
            out += bytes;
        i += length;
    }
    return out;
}

void report_start_failure(const char* program, std::string_view reason) {
    // A NUL in the reason becomes \x00, so c_str() cannot cut the message short.
    std::fprintf(stderr, "%s: %s\n", program, inert_text(reason).c_str());
}

}  // namespace host

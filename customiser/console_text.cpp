/*
 * Sends a text to the console byte by byte, without its NUL.
 */
#include "customiser/console_text.h"

#include <cstdint>

#include "platform/dos.h"

void put_console_text(const char* text) {
    for (; *text != '\0'; ++text)
        dos_direct_console_output(static_cast<uint8_t>(*text));
}

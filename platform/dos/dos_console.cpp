// The console services, through DOS, so that a redirected or resident
// keyboard is read as DOS reads it.
#include "platform/dos.h"
#include "platform/dos/interrupt_call.h"

namespace {
constexpr uint8_t direct_input_request = 0xFF;
}

void dos_direct_console_output(uint8_t character) {
    (void)dos_call(0x0600, 0, 0, character);
}

bool dos_direct_console_input(uint8_t& character) {
    registers r = dos_call(0x0600, 0, 0, direct_input_request);
    character = r.al();
    return !r.zero;
}

uint8_t dos_read_char_no_echo() {
    return dos_call(0x0800).al();
}

void dos_flush_keyboard(uint8_t al) {
    (void)dos_call(static_cast<uint16_t>(0x0C00 | al));
}

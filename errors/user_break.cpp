// Escape between two files of a command that works on many.
#include "errors/error_codes.h"
#include "screen/keyboard.h"

void poll_user_break() {
    uint16_t extended = 0;
    uint16_t shift_flags = 0;
    if (poll_key(extended, shift_flags) == key::esc) error_code = error::user_break;
}

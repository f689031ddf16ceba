// Console services 06h, 08h and 0Ch, the end of the process (4Ch), and the
// hooks that connect them to the PC side. Without a PC side, the console is
// the standard streams.
#include "platform/host/dos/services/console.h"

#include <cstdio>
#include <cstdlib>

#include "platform/dos.h"
#include "platform/host/dos/linux/standard_input.h"

namespace host::dos {

namespace {

void standard_output(uint8_t character) {
    std::fputc(character, stdout);
}

void nothing() {}
void terminate_returns(uint8_t) {}

console_hooks current = {standard_output,
                         standard_read_char,
                         standard_poll_char,
                         nothing,
                         nothing,
                         nothing,
                         terminate_returns,
                         nothing,
                         nothing};

}  // namespace

const console_hooks& hooks() {
    return current;
}

}  // namespace host::dos

void host::dos_set_console_hooks(const console_hooks& given) {
    using namespace host::dos;
    current.output = given.output ? given.output : standard_output;
    current.read_char = given.read_char ? given.read_char : standard_read_char;
    current.poll_char = given.poll_char ? given.poll_char : standard_poll_char;
    current.flush_input = given.flush_input ? given.flush_input : nothing;
    current.suspend = given.suspend ? given.suspend : nothing;
    current.resume = given.resume ? given.resume : nothing;
    current.terminate = given.terminate ? given.terminate : terminate_returns;
    current.activity = given.activity ? given.activity : nothing;
    current.host_call = given.host_call ? given.host_call : nothing;
}

void dos_direct_console_output(uint8_t character) {
    host::dos::hooks().output(character);
}

bool dos_direct_console_input(uint8_t& character) {
    return host::dos::hooks().poll_char(character);
}

uint8_t dos_read_char_no_echo() {
    return host::dos::hooks().read_char();
}

void dos_flush_keyboard(uint8_t al) {
    const host::console_hooks& h = host::dos::hooks();
    h.flush_input();
    // The input function that 0Ch runs after the flush; its character is
    // not returned through this interface.
    uint8_t character;
    switch (al) {
        case 0x01:
        case 0x07:
        case 0x08:
            h.read_char();
            break;
        case 0x06:
            h.poll_char(character);
            break;
        default:
            break;
    }
}

void dos_terminate(uint8_t exit_code) {
    host::dos::hooks().terminate(exit_code);
    std::fflush(nullptr);
    std::exit(exit_code);
}

// The program segment prefix's command tail, built from the host's argv.
#include "platform/dos.h"
#include "platform/host/host_dos.h"

namespace {
constexpr size_t max_tail = 126;
// Length byte, the text, then CR as DOS ends it.
uint8_t command_tail[max_tail + 2] = {0, '\r'};
}  // namespace

void host::dos_set_command_line(int argc, char** argv) {
    size_t length = 0;
    for (int i = 1; i < argc && length < max_tail; ++i) {
        command_tail[1 + length++] = ' ';
        for (const char* p = argv[i]; *p != '\0' && length < max_tail; ++p) {
            command_tail[1 + length++] = static_cast<uint8_t>(*p);
        }
    }
    command_tail[0] = static_cast<uint8_t>(length);
    command_tail[1 + length] = '\r';
}

const uint8_t* dos_get_command_tail() {
    return command_tail;
}

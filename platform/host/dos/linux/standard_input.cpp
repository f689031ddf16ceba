// The console's input without a PC side: the standard input.
#include "platform/host/dos/linux/standard_input.h"

#include <cerrno>
#include <cstdio>

#include "platform/host/dos/linux/host_calls.h"

namespace host::dos {

namespace {

// DOS reads end of file from the console as Ctrl-Z.
constexpr uint8_t end_of_file = 0x1A;

}  // namespace

uint8_t standard_read_char() {
    std::fflush(stdout);
    uint8_t character;
    for (;;) {
        ssize_t n = sys.read(STDIN_FILENO, &character, 1);
        if (n == 1) return character;
        if (n == 0 || errno != EINTR) return end_of_file;
    }
}

bool standard_poll_char(uint8_t& character) {
    std::fflush(stdout);
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    if (sys.poll(&fd, 1, 0) != 1 || (fd.revents & (POLLIN | POLLHUP)) == 0) return false;
    character = standard_read_char();
    return true;
}

}  // namespace host::dos

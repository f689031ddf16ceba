// The console's input when no PC side is connected: the standard input,
// with the standard output flushed first so that a prompt shows.
#pragma once

#include <cstdint>

namespace host::dos {

// The next byte; Ctrl-Z at the end of the input.
uint8_t standard_read_char();
// A byte when one is waiting, without waiting for one.
bool standard_poll_char(uint8_t& character);

}  // namespace host::dos

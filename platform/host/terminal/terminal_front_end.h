// The PC shown in the terminal the program was started in.
#pragma once

#include <string>

namespace host {

// Takes the terminal (raw mode, signal handling) and makes it the PC's front
// end. False with a message when standard input and output are not a
// terminal.
bool start_terminal_front_end(std::string& error);

}  // namespace host

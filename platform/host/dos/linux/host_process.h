// Running a host program.
#pragma once

#include <string>
#include <vector>

namespace host::dos {

// Runs arguments[0] with arguments in directory (the process's own when
// empty) and waits: its exit status, 128 and the signal when a signal ended
// it, -1 when it could not start.
int run_program(const std::vector<std::string>& arguments, const std::string& directory);

// The number of this process: a child forked from it has another, and none
// of its threads.
long this_process();

}  // namespace host::dos

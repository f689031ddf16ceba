// Wall-clock timing shared by the benchmarks.
#pragma once

#include <chrono>
#include <cstdlib>
#include <string>

namespace bench {

using clock_type = std::chrono::steady_clock;

inline double seconds_since(clock_type::time_point start) {
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

// The seconds a shell command took, -1 when it failed.
inline double timed_shell(const std::string& command) {
    auto start = clock_type::now();
    if (std::system(command.c_str()) != 0) return -1;
    return seconds_since(start);
}

}  // namespace bench

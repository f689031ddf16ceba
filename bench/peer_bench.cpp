// One full-screen program started in a pseudo-terminal, measured as a user
// meets it, so that TORV and its peers are measured alike: the time from
// the start to the last byte of its first screen (the output quiet after
// it) and its peak resident memory then. The environment and directory are
// the caller's; the bytes and the idle CPU are bench_terminal_bench's.
//
// Usage: bench_peer_bench [--columns C --rows R] [--quiet MS] --quit BYTES -- PROGRAM [ARGUMENTS...]
// --quiet: how long the output must stay quiet after the first screen (400
// ms unless given); a program that reads a big directory after a first
// burst of output needs longer.
// Prints one line: startup_ms= peak_kib=
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "pty_session.h"

namespace {

using clock_type = std::chrono::steady_clock;
int quiet_ms = 400;
constexpr int burst_gap_ms = 50;
constexpr std::size_t small_burst_bytes = 64;
constexpr int first_output_seconds = 60;

double ms_between(clock_type::time_point from, clock_type::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// The moment the first screen was complete: the output is read in bursts
// parted by gaps of burst_gap_ms; the screen ends with the last burst of
// more than a few bytes, once quiet_ms have passed without another, so that
// a clock that shows the next second in the meantime neither counts nor
// keeps the wait from ending. False when nothing came at all.
bool read_first_screen(pty_session& pty, clock_type::time_point& last_byte) {
    const auto give_up = clock_type::now() + std::chrono::seconds(first_output_seconds);
    std::size_t seen = 0;
    std::size_t burst_start = 0;
    bool screen_seen = false;
    auto burst_end = clock_type::now();
    while (clock_type::now() < give_up) {
        if (!pty.read_some(5)) break;
        const auto now = clock_type::now();
        if (pty.output().size() != seen) {
            if (seen == 0 || ms_between(burst_end, now) >= burst_gap_ms) burst_start = seen;
            seen = pty.output().size();
            burst_end = now;
            if (seen - burst_start > small_burst_bytes) {
                last_byte = now;
                screen_seen = true;
            }
        } else if (screen_seen && ms_between(burst_end, now) >= burst_gap_ms &&
                   ms_between(last_byte, now) >= quiet_ms) {
            return true;
        }
    }
    return seen != 0;
}

long peak_kib(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

std::string unescaped(const char* text) {
    std::string bytes;
    for (const char* p = text; *p != '\0'; ++p) {
        if (p[0] == '\\' && p[1] == 'e') {
            bytes += '\x1b';
            ++p;
        } else if (p[0] == '\\' && p[1] == 'r') {
            bytes += '\r';
            ++p;
        } else {
            bytes += *p;
        }
    }
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    int columns = 80, rows = 25;
    std::string quit;
    int first = 1;
    for (; first < argc && std::strcmp(argv[first], "--") != 0; first += 2) {
        if (first + 1 >= argc) break;
        const std::string option = argv[first];
        if (option == "--columns") columns = std::atoi(argv[first + 1]);
        if (option == "--rows") rows = std::atoi(argv[first + 1]);
        if (option == "--quit") quit = unescaped(argv[first + 1]);
        if (option == "--quiet") quiet_ms = std::atoi(argv[first + 1]);
    }
    if (first + 1 >= argc) {
        std::fprintf(stderr,
                     "usage: %s [--columns C --rows R] [--quiet MS] --quit BYTES -- PROGRAM [ARGS...]\n",
                     argv[0]);
        return 2;
    }
    char** program = argv + first + 1;

    pty_session pty(columns, rows);
    const auto start = clock_type::now();
    if (!pty.start([&] {
            execvp(program[0], program);
            _exit(127);
        })) {
        std::perror("pseudo-terminal");
        return 1;
    }
    auto last_byte = start;
    if (!read_first_screen(pty, last_byte)) {
        std::fprintf(stderr, "%s wrote nothing\n", program[0]);
        return 1;
    }
    const double startup = ms_between(start, last_byte);
    const long peak = peak_kib(pty.child());

    pty.send(quit);
    if (pty.wait_for_end(10) == -1) {
        kill(pty.child(), SIGTERM);
        pty.wait_for_end(5);
    }
    std::printf("startup_ms=%.1f peak_kib=%ld\n", startup, peak);
    return 0;
}

// One full-screen program in a pseudo-terminal, measured as a user meets
// it, so that TORV and its peers are measured alike: the time from the
// start to the last byte of its first screen (the output quiet after it),
// the bytes of that screen, the bytes of one Down key (median of several),
// the CPU it uses while it sits idle, and its peak resident memory. The
// environment and directory are the caller's.
//
// Usage: bench_peer_bench [--idle SECONDS] [--moves N] [--columns C --rows R]
//                         --quit BYTES -- PROGRAM [ARGUMENTS...]
// Prints one line: startup_ms= first_bytes= move_bytes= idle_cpu_ms=
// peak_kib= (a figure not asked for is -1).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pty_session.h"

namespace {

using clock_type = std::chrono::steady_clock;
constexpr int quiet_ms = 400;
constexpr int move_quiet_ms = 200;
constexpr int first_output_seconds = 60;

double ms_between(clock_type::time_point from, clock_type::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// The moment the last byte came before quiet_ms of silence (the first
// screen is complete then); false when nothing came at all.
bool read_first_screen(pty_session& pty, clock_type::time_point& last_byte) {
    const auto give_up = clock_type::now() + std::chrono::seconds(first_output_seconds);
    std::size_t seen = 0;
    while (clock_type::now() < give_up) {
        if (!pty.read_some(10)) break;
        const auto now = clock_type::now();
        if (pty.output().size() != seen) {
            seen = pty.output().size();
            last_byte = now;
        } else if (seen != 0 && ms_between(last_byte, now) >= quiet_ms) {
            return true;
        }
    }
    return seen != 0;
}

// utime + stime of a process in ms, from /proc.
double cpu_ms(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t after_name = text.rfind(')');
    if (after_name == std::string::npos) return -1;
    std::istringstream fields(text.substr(after_name + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::atoll(field.c_str());
        if (i == 15) stime = std::atoll(field.c_str());
    }
    return static_cast<double>(utime + stime) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long peak_kib(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

// Down as the terminal sends it: ESC O B once the program has asked for
// application cursor keys, as mc does.
std::string down_key(const std::string& output) {
    const std::size_t on = output.rfind("\x1b[?1h");
    const std::size_t off = output.rfind("\x1b[?1l");
    const bool application = on != std::string::npos && (off == std::string::npos || off < on);
    return application ? "\x1bOB" : "\x1b[B";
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
    int idle_seconds = 0, moves = 0, columns = 80, rows = 25;
    std::string quit;
    int first = 1;
    for (; first < argc && std::strcmp(argv[first], "--") != 0; first += 2) {
        if (first + 1 >= argc) break;
        const std::string option = argv[first];
        if (option == "--idle") idle_seconds = std::atoi(argv[first + 1]);
        if (option == "--moves") moves = std::atoi(argv[first + 1]);
        if (option == "--columns") columns = std::atoi(argv[first + 1]);
        if (option == "--rows") rows = std::atoi(argv[first + 1]);
        if (option == "--quit") quit = unescaped(argv[first + 1]);
    }
    if (first + 1 >= argc) {
        std::fprintf(stderr, "usage: %s [--idle S] [--moves N] --quit BYTES -- PROGRAM [ARGS...]\n", argv[0]);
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
    const std::size_t first_bytes = pty.output().size();

    std::vector<std::size_t> move_bytes;
    for (int i = 0; i < moves; ++i) {
        pty.send(down_key(pty.output()));
        move_bytes.push_back(pty.read_until_quiet(move_quiet_ms));
    }
    std::sort(move_bytes.begin(), move_bytes.end());

    double idle_cpu = -1;
    if (idle_seconds > 0) {
        const double before = cpu_ms(pty.child());
        const auto end = clock_type::now() + std::chrono::seconds(idle_seconds);
        while (clock_type::now() < end)
            pty.read_some(100);
        idle_cpu = cpu_ms(pty.child()) - before;
    }
    const long peak = peak_kib(pty.child());

    pty.send(quit);
    if (pty.wait_for_end(10) == -1) {
        kill(pty.child(), SIGTERM);
        pty.wait_for_end(5);
    }
    std::printf("startup_ms=%.1f first_bytes=%zu move_bytes=%ld idle_cpu_ms=%.0f peak_kib=%ld\n", startup,
                first_bytes, move_bytes.empty() ? -1L : static_cast<long>(move_bytes[move_bytes.size() / 2]),
                idle_cpu, peak);
    return 0;
}

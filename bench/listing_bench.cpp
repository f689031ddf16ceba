// What a directory listing costs: TORV's first screen and peak memory over
// directories of 1,000, 10,000 and 100,000 names, plain 8.3 names and names
// that all need aliases, and its memory after 100 re-reads of a directory
// that changes between them; beside nnn's first screen and peak memory over
// the same directories when nnn is installed.
//
// Both programs run in a pseudo-terminal of 80 x 25 as a user starts them;
// the first screen is the time from the start to the last byte written
// before the program falls quiet. Each TORV figure is the best of three.
//
// Usage: bench_listing_bench [directory for the test trees]
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/core_state.h"
#include "core/torv_main.h"
#include "platform/host/test/test_machine.h"

namespace fs = std::filesystem;

namespace {

using clock_type = std::chrono::steady_clock;
constexpr int quiet_ms = 300;
// What a first screen writes at the least: TORV fills all 80 x 25 cells;
// nnn writes only the names and its status line.
constexpr std::size_t torv_screen_bytes = 2000;
constexpr std::size_t nnn_screen_bytes = 300;
constexpr int rereads = 100;
constexpr int runs = 3;

double ms_between(clock_type::time_point from, clock_type::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

void make_tree(const fs::path& dir, int names, bool aliased) {
    fs::create_directories(dir);
    char name[64];
    for (int i = 0; i < names; ++i) {
        if (aliased)
            std::snprintf(name, sizeof name, "Quarterly report number %06d.text", i);
        else
            std::snprintf(name, sizeof name, "f%07d.dat", i);
        int fd = open((dir / name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd >= 0) close(fd);
    }
}

struct program_run {
    double first_screen_ms = -1;
    long peak_kib = -1;
};

// Starts argv in dir on a pseudo-terminal with env added, waits for its
// first screen, ends it and takes its peak memory.
program_run run_in_terminal(const std::vector<std::string>& argv, const fs::path& dir,
                            const std::vector<std::string>& env, std::size_t screen_bytes) {
    program_run result;
    winsize size = {25, 80, 0, 0};
    int master = -1;
    auto start = clock_type::now();
    pid_t child = forkpty(&master, nullptr, nullptr, &size);
    if (child < 0) return result;
    if (child == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        // Some programs start where PWD says rather than where they are.
        setenv("PWD", dir.c_str(), 1);
        setenv("TERM", "xterm-256color", 1);
        for (const std::string& item : env)
            putenv(const_cast<char*>(item.c_str()));
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    // The screen is drawn once a full screen's worth of bytes has come and
    // the program falls quiet; a clock's small update a while after the
    // drawing is not part of it.
    auto last_byte = start;
    std::size_t total = 0;
    char buffer[65536];
    pollfd fd = {master, POLLIN, 0};
    auto give_up = start + std::chrono::seconds(10);
    for (;;) {
        int wait = total >= screen_bytes ? quiet_ms : 1000;
        if (poll(&fd, 1, wait) <= 0) {
            if (total >= screen_bytes || clock_type::now() > give_up) break;
            continue;
        }
        ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) break;
        auto now = clock_type::now();
        bool late_and_small = total >= screen_bytes && n < 64 && ms_between(last_byte, now) > 100;
        total += static_cast<std::size_t>(n);
        if (!late_and_small) last_byte = now;
    }
    kill(child, SIGKILL);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    close(master);
    if (total >= screen_bytes) result.first_screen_ms = ms_between(start, last_byte);
    result.peak_kib = usage.ru_maxrss;
    return result;
}

program_run best_of(const std::vector<std::string>& argv, const fs::path& dir,
                    const std::vector<std::string>& env, std::size_t screen_bytes) {
    program_run best;
    for (int i = 0; i < runs; ++i) {
        program_run r = run_in_terminal(argv, dir, env, screen_bytes);
        if (best.first_screen_ms < 0 || (r.first_screen_ms >= 0 && r.first_screen_ms < best.first_screen_ms))
            best.first_screen_ms = r.first_screen_ms;
        best.peak_kib = std::max(best.peak_kib, r.peak_kib);
    }
    return best;
}

long resident_kib() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long peak_kib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// In a child: TORV on the test machine over dir, then re-reads of the
// directory, each after a name came and another went on the host. Prints
// the resident memory after the first screen and after the re-reads.
int reread_case(const fs::path& dir) {
    test_machine::options o;
    o.drives = "C=" + dir.string();
    o.start_directory = dir.string();
    std::string error;
    if (!test_machine::power_on(o, error)) return 1;
    test_machine::boot(torv_main);
    long after_first = resident_kib();
    for (int i = 0; i < rereads; ++i) {
        std::ofstream(dir / ("Added while shown " + std::to_string(i) + ".text")) << i;
        if (i > 0) fs::remove(dir / ("Added while shown " + std::to_string(i - 1) + ".text"));
        redraw_level = 3;
        test_machine::wait_idle();
    }
    std::printf("%8ld %8ld %8ld", after_first, resident_kib(), peak_kib());
    std::fflush(stdout);
    return 0;
}

void run_reread_case(const fs::path& dir) {
    std::fflush(stdout);
    pid_t child = fork();
    if (child == 0) _exit(reread_case(dir));
    int status = 0;
    waitpid(child, &status, 0);
    fs::remove(dir / ("Added while shown " + std::to_string(rereads - 1) + ".text"));
}

bool nnn_installed() {
    return std::system("command -v nnn >/dev/null 2>&1") == 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    fs::path base = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path();
    base /= "torv_listing_bench_" + std::to_string(getpid());
    bool with_nnn = nnn_installed();
    std::printf(
        "first screen in ms and memory in KiB; TORV re-read figures after %d re-reads of a changing "
        "directory%s\n",
        rereads, with_nnn ? "" : " (nnn is not installed: no figures beside it)");
    std::printf("%-8s %7s | %9s %9s | %9s %9s | %8s %8s %8s\n", "names", "count", "TORV ms", "nnn ms",
                "TORV peak", "nnn peak", "after 1", "after n", "peak n");
    for (bool aliased : {false, true}) {
        for (int names : {1000, 10000, 100000}) {
            fs::path dir = base / ((aliased ? "aliased_" : "plain_") + std::to_string(names));
            make_tree(dir, names, aliased);
            std::string drives = "TORV_DRIVES=C=" + dir.string();
            program_run torv =
                best_of({TORV_EXE_PATH}, dir, {drives, "TORV_CODEPAGE=437"}, torv_screen_bytes);
            program_run nnn = with_nnn ? best_of({"nnn"}, dir, {}, nnn_screen_bytes) : program_run{};
            std::printf("%-8s %7d | %9.1f %9.1f | %9ld %9ld | ", aliased ? "aliased" : "plain", names,
                        torv.first_screen_ms, nnn.first_screen_ms, torv.peak_kib, nnn.peak_kib);
            run_reread_case(dir);
            std::printf("\n");
            std::error_code ignored;
            fs::remove_all(dir, ignored);
        }
    }
    std::error_code ignored;
    fs::remove_all(base, ignored);
    return 0;
}

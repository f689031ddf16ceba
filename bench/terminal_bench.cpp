// The built TORV.EXE in a pseudo-terminal, beside nnn and mc where they are
// installed, in one run: the bytes of the first complete screen at 80 x 25
// and 200 x 50, of one move of the list cursor (from the entry it starts
// on, and between two files) and of one page change (from the first page,
// and between two full pages), in 16 colours and in 24-bit colour, and
// the CPU and wake-ups of the idle program, from the scheduler's
// nanosecond figures. TORV runs twice: with the real name of the entry
// under the bar on the message row, and on a drive without long names.
//
//   bench_terminal_bench [idle seconds, default 20] [TORV.EXE to measure]
//                        [samples a figure, default 7] [only this program]
// With one program named (TORV, TORV-8.3, nnn or mc), only 80 x 25 in 16 colours is
// measured, so that bench/run can measure the programs side by side.
#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "pty_session.h"

namespace fs = std::filesystem;

namespace {

constexpr int quiet_ms = 400;
constexpr int start_quiet_ms = 1000;
int samples = 7;
// The cursor keys as a terminal sends them in the application mode that
// curses programs ask for; TORV reads both forms.
constexpr std::string_view down = "\x1bOB", up = "\x1bOA";
constexpr std::string_view page_down = "\x1b[6~", page_up = "\x1b[5~";

struct subject {
    std::string name;
    std::string program;
    std::vector<std::pair<std::string, std::string>> environment;
    std::vector<std::string> arguments;
};

struct scheduler_figures {
    uint64_t cpu_ns = 0;
    uint64_t slices = 0;  // times the process was put on a CPU: its wake-ups
};

// Summed over the process's threads.
scheduler_figures scheduler_of(pid_t pid) {
    scheduler_figures sum;
    std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(tasks.c_str());
    if (dir == nullptr) return sum;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        std::ifstream in(tasks + "/" + entry->d_name + "/schedstat");
        uint64_t cpu = 0, waited = 0, slices = 0;
        if (in >> cpu >> waited >> slices) {
            sum.cpu_ns += cpu;
            sum.slices += slices;
        }
    }
    closedir(dir);
    return sum;
}

std::size_t median(std::vector<std::size_t> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Sends keys just after a whole second of the wall clock, where a program
// that shows the time has redrawn it and will not again before its answer
// is read: the answer's bytes are the key's alone. What arrives meanwhile
// is read and not counted.
void send_after_the_clock(pty_session& pty, std::string_view keys) {
    using namespace std::chrono;
    auto now = system_clock::now();
    auto into_second = duration_cast<milliseconds>(now.time_since_epoch()) % 1000;
    auto wait = (milliseconds(1050) - into_second) % 1000;
    auto until = steady_clock::now() + wait;
    while (steady_clock::now() < until) {
        int left = static_cast<int>(duration_cast<milliseconds>(until - steady_clock::now()).count());
        if (!pty.read_some(std::max(left, 1))) break;
    }
    pty.send(keys);
}

// The bytes of one key's answer, median over samples of two keys taken in
// turn (so that the list goes back and forth).
std::size_t bytes_per_key(pty_session& pty, std::string_view there, std::string_view back) {
    std::vector<std::size_t> sizes;
    for (int i = 0; i < samples; ++i) {
        send_after_the_clock(pty, i % 2 == 0 ? there : back);
        sizes.push_back(pty.read_until_quiet(quiet_ms));
    }
    return median(sizes);
}

struct figures {
    std::size_t first_screen = 0, cursor_move = 0, file_move = 0, page_change = 0, full_page_change = 0;
    std::optional<double> idle_cpu_percent, wake_ups_per_second;
};

figures measure(const subject& who, const fs::path& directory, int columns, int rows, bool truecolor,
                int idle_seconds) {
    figures result;
    pty_session pty(columns, rows);
    auto environment = who.environment;
    environment.push_back({"TERM", "xterm-256color"});
    environment.push_back({"COLORTERM", truecolor ? "truecolor" : ""});
    if (!pty.start_program(who.program, directory.string(), environment, who.arguments)) return result;
    result.first_screen = pty.read_until_quiet(start_quiet_ms);
    // From the entry the list starts on and back; then, one entry further
    // on, between two files; then a page change from the first page (PgDn
    // goes back through the list, so from the first page it wraps to the
    // short last one) and back; then, two pages further back, between two
    // full pages.
    result.cursor_move = bytes_per_key(pty, down, up);
    result.file_move = bytes_per_key(pty, down, up);
    result.page_change = bytes_per_key(pty, page_down, page_up);
    for (int step = 0; step < 2; ++step) {
        pty.send(page_down);
        pty.read_until_quiet(quiet_ms);
    }
    result.full_page_change = bytes_per_key(pty, page_down, page_up);
    if (idle_seconds > 0) {
        pty.read_until_quiet(quiet_ms);
        scheduler_figures before = scheduler_of(pty.child());
        auto start = std::chrono::steady_clock::now();
        auto end = start + std::chrono::seconds(idle_seconds);
        while (std::chrono::steady_clock::now() < end && pty.read_some(100)) {
        }
        scheduler_figures after = scheduler_of(pty.child());
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        result.idle_cpu_percent = 100.0 * static_cast<double>(after.cpu_ns - before.cpu_ns) / (seconds * 1e9);
        result.wake_ups_per_second = static_cast<double>(after.slices - before.slices) / seconds;
    }
    kill(pty.child(), SIGTERM);
    if (pty.wait_for_end(1) == -1) {
        kill(pty.child(), SIGKILL);
        pty.wait_for_end(5);
    }
    return result;
}

std::optional<std::string> installed(const char* name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    for (std::size_t at = 0; at <= dirs.size();) {
        std::size_t next = dirs.find(':', at);
        if (next == std::string::npos) next = dirs.size();
        fs::path candidate = fs::path(dirs.substr(at, next - at)) / name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
        at = next + 1;
    }
    return std::nullopt;
}

void print_row(const subject& who, const char* mode, int columns, int rows, const figures& f) {
    std::printf("%-8s %-9s %3d x %-3d %9zu %9zu %9zu %9zu %9zu", who.name.c_str(), mode, columns, rows,
                f.first_screen, f.cursor_move, f.file_move, f.page_change, f.full_page_change);
    if (f.idle_cpu_percent)
        std::printf(" %9.3f%% %8.1f/s\n", *f.idle_cpu_percent, *f.wake_ups_per_second);
    else
        std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    int idle_seconds = argc > 1 ? std::atoi(argv[1]) : 20;
    std::string torv = argc > 2 ? argv[2] : TORV_EXE_PATH;
    if (argc > 3) samples = std::max(1, std::atoi(argv[3]));
    const std::string only = argc > 4 ? argv[4] : "";

    // Enough files for a page change on the tallest terminal.
    fs::path drive = fs::temp_directory_path() / ("torv-terminal-bench-" + std::to_string(getpid()));
    fs::create_directories(drive / "sub");
    for (int i = 0; i < 2000; ++i)
        std::ofstream(drive / ("file" + std::to_string(i) + ".txt")) << i;

    // The file names are lower case on the host, so TORV shows each one's
    // real name under the bar; TORV-8.3 is the same drive without long
    // names, the cursor move as it was before them.
    std::vector<subject> subjects = {
        {"TORV", torv, {{"TORV_DRIVES", "C=" + drive.string()}}, {}},
        {"TORV-8.3", torv, {{"TORV_DRIVES", "C=" + drive.string() + ",short"}}, {}}};
    if (auto nnn = installed("nnn")) subjects.push_back({"nnn", *nnn, {}, {}});
    // Without its subshell, which would measure the shell too.
    if (auto mc = installed("mc")) subjects.push_back({"mc", *mc, {}, {"-u"}});

    std::printf("%-8s %-9s %9s %9s %9s %9s %9s %9s %10s %10s\n", "program", "colours", "terminal", "screen B",
                "move B", "file B", "page B", "full pg B", "idle CPU", "wake-ups");
    const int sizes[][2] = {{80, 25}, {200, 50}};
    for (const subject& who : subjects) {
        if (!only.empty() && who.name != only) continue;
        for (const auto& size : sizes) {
            print_row(who, "16", size[0], size[1],
                      measure(who, drive, size[0], size[1], false, idle_seconds));
            if (!only.empty()) break;
            if (who.name == "TORV")
                print_row(who, "24-bit", size[0], size[1], measure(who, drive, size[0], size[1], true, 0));
        }
    }
    fs::remove_all(drive);
    return 0;
}

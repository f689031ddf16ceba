// The built TORV.EXE in a pseudo-terminal: the bytes it writes for its
// first full screen and for one move of the list cursor, and the CPU it
// uses while it sits idle for 10 seconds (goal: under 1% of one core).
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using clock_type = std::chrono::steady_clock;
constexpr int idle_seconds = 10;
constexpr int quiet_ms = 300;
constexpr int cursor_moves = 8;

// Reads what is written until nothing more comes for quiet_ms.
std::size_t drain_until_quiet(int master, std::string* into = nullptr) {
    std::size_t total = 0;
    char buffer[65536];
    pollfd fd = {master, POLLIN, 0};
    while (poll(&fd, 1, quiet_ms) > 0) {
        ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) break;
        total += static_cast<std::size_t>(n);
        if (into != nullptr) into->append(buffer, static_cast<std::size_t>(n));
    }
    return total;
}

// Drains the terminal for a while without waiting for quiet.
void drain_for(int master, int seconds) {
    auto end = clock_type::now() + std::chrono::seconds(seconds);
    char buffer[65536];
    pollfd fd = {master, POLLIN, 0};
    while (clock_type::now() < end) {
        if (poll(&fd, 1, 100) > 0 && read(master, buffer, sizeof buffer) <= 0) break;
    }
}

// User plus system CPU of a running process, in clock ticks.
long cpu_ticks(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::size_t after_name = text.rfind(')');
    if (after_name == std::string::npos) return -1;
    std::vector<std::string> fields;
    std::size_t at = after_name + 2;
    while (at < text.size()) {
        std::size_t next = text.find(' ', at);
        fields.push_back(text.substr(at, next - at));
        if (next == std::string::npos) break;
        at = next + 1;
    }
    // Fields 14 and 15 of the line: utime and stime, counted after the name
    // from field 3 on.
    return fields.size() > 12 ? std::stol(fields[11]) + std::stol(fields[12]) : -1;
}

double seconds_of(const timeval& t) {
    return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6;
}

}  // namespace

int main() {
    fs::path drive = fs::temp_directory_path() / ("torv-terminal-bench-" + std::to_string(getpid()));
    fs::create_directories(drive / "sub");
    for (int i = 0; i < 40; ++i)
        std::ofstream(drive / ("file" + std::to_string(i) + ".txt")) << i;

    int master = -1;
    winsize size = {25, 80, 0, 0};
    pid_t child = forkpty(&master, nullptr, nullptr, &size);
    if (child < 0) {
        std::perror("forkpty");
        return 1;
    }
    if (child == 0) {
        setenv("TORV_DRIVES", ("C=" + drive.string()).c_str(), 1);
        setenv("TERM", "xterm-256color", 1);
        setenv("COLORTERM", "truecolor", 1);
        if (chdir(drive.c_str()) != 0) _exit(126);
        execl(TORV_EXE_PATH, "TORV.EXE", static_cast<char*>(nullptr));
        _exit(127);
    }

    std::string first;
    std::size_t first_screen = drain_until_quiet(master, &first);
    if (first.find("\x1b[?1049h") == std::string::npos) {
        std::fprintf(stderr, "TORV.EXE did not take the screen\n");
        kill(child, SIGKILL);
        return 1;
    }

    std::vector<std::size_t> moves;
    for (int i = 0; i < cursor_moves; ++i) {
        const char* key = i % 2 == 0 ? "\x1b[B" : "\x1b[A";
        if (write(master, key, 3) != 3) break;
        moves.push_back(drain_until_quiet(master));
    }
    std::sort(moves.begin(), moves.end());

    long idle_start = cpu_ticks(child);
    auto window_start = clock_type::now();
    drain_for(master, idle_seconds);
    long idle_end = cpu_ticks(child);
    double window = std::chrono::duration<double>(clock_type::now() - window_start).count();

    if (write(master, "q", 1) != 1) kill(child, SIGTERM);
    drain_until_quiet(master);
    int status = 0;
    rusage usage = {};
    wait4(child, &status, 0, &usage);
    close(master);
    fs::remove_all(drive);

    double ticks_per_second = static_cast<double>(sysconf(_SC_CLK_TCK));
    double idle_cpu = (idle_end - idle_start) / ticks_per_second;
    double whole_cpu = seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime);
    std::printf("terminal: first full screen          %zu bytes (80 x 25, 24-bit colour)\n", first_screen);
    if (!moves.empty()) {
        std::printf("terminal: one list cursor move       %zu bytes (median of %zu, least %zu)\n",
                    moves[moves.size() / 2], moves.size(), moves.front());
    }
    std::printf("terminal: idle CPU over %.1f s        %.3f s = %.2f%% of one core (goal: under 1%%)\n",
                window, idle_cpu, 100.0 * idle_cpu / window);
    std::printf("terminal: whole run (start, moves, idle, quit) %.3f s CPU, exit code %d\n", whole_cpu,
                WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    return 0;
}

// How long the panel takes: start-up to the first full screen, and one
// re-read of the directory with a full redraw, over a directory of 1,020
// host entries and one of 100,000; and the peak memory of each run. Each
// case runs in a process of its own, as the program would.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/core_state.h"
#include "core/torv_main.h"
#include "panel/file_entries.h"
#include "platform/host/test/test_machine.h"

namespace fs = std::filesystem;

namespace {

using clock_type = std::chrono::steady_clock;
constexpr int rereads = 20;

double milliseconds_since(clock_type::time_point start) {
    return std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
}

void fill_directory(const fs::path& dir, int entries) {
    fs::create_directories(dir);
    for (int i = 0; i < entries; ++i)
        std::ofstream(dir / ("f" + std::to_string(i) + ".dat")) << i;
}

// In the child: boot over dir, time the first screen and the re-reads.
int run_case(const fs::path& dir, int entries) {
    test_machine::options o;
    o.drives = "C=" + dir.string();
    o.start_directory = dir.string();
    std::string error;
    if (!test_machine::power_on(o, error)) {
        std::fprintf(stderr, "power on: %s\n", error.c_str());
        return 1;
    }
    auto start = clock_type::now();
    test_machine::boot(torv_main);
    double first_screen = milliseconds_since(start);

    std::vector<double> times;
    for (int i = 0; i < rereads; ++i) {
        redraw_level = 3;
        auto t = clock_type::now();
        test_machine::wait_idle();
        times.push_back(milliseconds_since(t));
    }
    double first_reread = times.front();
    std::sort(times.begin(), times.end());
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf(
        "%7d host entries, %4d listed: first screen %8.2f ms; re-read + redraw first %7.2f ms, "
        "median %7.2f ms, worst %7.2f ms; peak memory %ld KiB\n",
        entries, entry_count, first_screen, first_reread, times[times.size() / 2], times.back(),
        usage.ru_maxrss);
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main() {
    fs::path root = fs::temp_directory_path() / ("torv-bench-" + std::to_string(getpid()));
    int failures = 0;
    for (int entries : {1020, 100000}) {
        fs::path dir = root / std::to_string(entries);
        fill_directory(dir, entries);
        std::fflush(stdout);
        pid_t child = fork();
        if (child == 0) _exit(run_case(dir, entries));
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failures;
    }
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return failures == 0 ? 0 : 1;
}

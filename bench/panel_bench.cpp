// How long the panel takes: start-up to the first full screen, and one
// re-read of the directory with a full redraw, over a directory of 1,020
// host entries and one of 100,000; and the peak memory of each run; and
// sorting a full table of 1,020 entries by each key with the redraw after
// it. Each case runs in a process of its own, as the program would.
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
#include "panel/sort.h"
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

// Files and directories with names, extensions and stamps in no order.
void fill_mixed_directory(const fs::path& dir, int entries) {
    fs::create_directories(dir);
    auto base = fs::file_time_type::clock::now() - std::chrono::hours(24 * 30);
    for (int i = 0; i < entries; ++i) {
        unsigned scrambled = (static_cast<unsigned>(i) * 2654435761u) >> 8;
        std::string name = "n" + std::to_string(scrambled % 100000) + "." + std::to_string(scrambled % 997);
        fs::path path = dir / name;
        if (i % 10 == 0) {
            fs::create_directories(path);
        } else {
            std::ofstream(path) << i;
        }
        fs::last_write_time(path, base + std::chrono::seconds(scrambled % 2000000));
    }
}

// In the child: the table as read (the directory's order) is put back
// before each sort, so that every run sorts the same unsorted table.
int run_sort_case(const fs::path& dir) {
    test_machine::options o;
    o.drives = "C=" + dir.string();
    o.start_directory = dir.string();
    std::string error;
    if (!test_machine::power_on(o, error)) {
        std::fprintf(stderr, "power on: %s\n", error.c_str());
        return 1;
    }
    test_machine::boot(torv_main);
    std::vector<file_entry> as_read(entry_table, entry_table + entry_count);
    const char* const names[] = {"name", "extension", "time stamp"};
    for (int key = 0; key < 3; ++key) {
        std::vector<double> sorts;
        std::vector<double> totals;
        for (int i = 0; i < rereads; ++i) {
            std::copy(as_read.begin(), as_read.end(), entry_table);
            auto t = clock_type::now();
            sort_entries(key);
            sorts.push_back(milliseconds_since(t));
            redraw_level = 4;
            test_machine::wait_idle();
            totals.push_back(milliseconds_since(t));
        }
        std::sort(sorts.begin(), sorts.end());
        std::sort(totals.begin(), totals.end());
        std::printf(
            "%4d entries sorted by %-10s: sort median %6.3f ms, worst %6.3f ms; with the redraw median %7.2f "
            "ms\n",
            entry_count, names[key], sorts[sorts.size() / 2], sorts.back(), totals[totals.size() / 2]);
    }
    std::fflush(stdout);
    return 0;
}

bool run_in_child(int (*body)(const fs::path&, int), const fs::path& dir, int entries) {
    std::fflush(stdout);
    pid_t child = fork();
    if (child == 0) _exit(body(dir, entries));
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main() {
    fs::path root = fs::temp_directory_path() / ("torv-bench-" + std::to_string(getpid()));
    int failures = 0;
    for (int entries : {1020, 100000}) {
        fs::path dir = root / std::to_string(entries);
        fill_directory(dir, entries);
        if (!run_in_child(run_case, dir, entries)) ++failures;
    }
    fs::path mixed = root / "mixed";
    fill_mixed_directory(mixed, 1020);
    if (!run_in_child([](const fs::path& dir, int) { return run_sort_case(dir); }, mixed, 1020)) ++failures;
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return failures == 0 ? 0 : 1;
}

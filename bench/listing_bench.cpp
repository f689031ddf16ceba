// What TORV's listing of one directory holds over time: its resident
// memory after the first screen, and after 100 re-reads of the directory
// while names come and go on the host between them (goal: flat). TORV runs
// on the test machine, so that each re-read is one redraw of the panel.
// bench/run-listing-bench runs it beside the first-screen figures.
//
// Usage: bench_listing_bench DIRECTORY
// Prints one line: after_first_kib= after_rereads_kib=
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/core_state.h"
#include "core/torv_main.h"
#include "platform/host/test/test_machine.h"

namespace fs = std::filesystem;

namespace {

constexpr int rereads = 100;

long resident_kib() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

fs::path added(const fs::path& dir, int i) {
    return dir / ("Added while shown " + std::to_string(i) + ".text");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
        return 2;
    }
    fs::path dir = argv[1];
    test_machine::options o;
    o.drives = "C=" + dir.string();
    o.start_directory = dir.string();
    std::string error;
    if (!test_machine::power_on(o, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    test_machine::boot(torv_main);
    long after_first = resident_kib();
    for (int i = 0; i < rereads; ++i) {
        std::ofstream(added(dir, i)) << i;
        if (i > 0) fs::remove(added(dir, i - 1));
        redraw_level = 3;
        test_machine::wait_idle();
    }
    long after_rereads = resident_kib();
    fs::remove(added(dir, rereads - 1));
    std::printf("after_first_kib=%ld after_rereads_kib=%ld\n", after_first, after_rereads);
    std::fflush(stdout);
    _exit(0);  // the program's thread still waits for a key
}

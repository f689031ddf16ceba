// Find first and next over a directory of 100,000 entries, as the panel
// reads it (attribute FFh, up to 1,020 entries): the time to the first entry
// and to the 1,020th, on the first search after the directory changed and
// on a search over a directory that has been quiet, and the memory that the
// search holds. Once with plain 8.3 names, once with long names that all
// need aliases.
//
// Usage: bench_dos_find_bench [directory for the test tree]
#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/dos.h"
#include "platform/host/host_dos.h"

namespace {

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

constexpr int entry_count = 100000;
constexpr int panel_slots = 1020;

double milliseconds_since(clock_type::time_point start) {
    return std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
}

long peak_kib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void make_tree(const fs::path& dir, bool long_names) {
    fs::create_directories(dir);
    char name[64];
    for (int i = 0; i < entry_count; ++i) {
        if (long_names)
            std::snprintf(name, sizeof name, "A long file name number %06d.text", i);
        else
            std::snprintf(name, sizeof name, "f%07d.dat", i);
        int fd = open((dir / name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd >= 0) close(fd);
    }
}

struct timing {
    double first_ms;
    double slot_ms;  // to the 1,020th entry
    int found;
};

timing panel_read(dos_find_record& record) {
    dos_set_dta(&record);
    auto start = clock_type::now();
    timing t{0, 0, 0};
    dos_result r = dos_find_first("C:\\*.*", 0xFF);
    t.first_ms = milliseconds_since(start);
    while (!r.carry && ++t.found < panel_slots)
        r = dos_find_next();
    t.slot_ms = milliseconds_since(start);
    return t;
}

void run(const fs::path& base, bool long_names) {
    fs::path dir = base / (long_names ? "long" : "plain");
    make_tree(dir, long_names);
    std::string error;
    std::string map = "C=" + dir.string();
    if (!host::dos_start(map.c_str(), error)) {
        std::printf("cannot start: %s\n", error.c_str());
        return;
    }
    dos_find_record record{};
    long peak_before = peak_kib();
    std::size_t heap_before = mallinfo2().uordblks;
    timing fresh = panel_read(record);
    std::size_t heap_held = mallinfo2().uordblks - heap_before;
    long peak_after = peak_kib();

    // Let the directory be quiet long enough to be trusted from the cache.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    timing reread = panel_read(record);
    timing cached = panel_read(record);

    std::printf("%s names, %d entries:\n", long_names ? "long (aliased)" : "plain 8.3", entry_count);
    std::printf("  just changed:  first entry %8.2f ms, %d entries %8.2f ms\n", fresh.first_ms, fresh.found,
                fresh.slot_ms);
    std::printf("  quiet, read:   first entry %8.2f ms, %d entries %8.2f ms\n", reread.first_ms, reread.found,
                reread.slot_ms);
    std::printf("  quiet, cached: first entry %8.2f ms, %d entries %8.2f ms\n", cached.first_ms, cached.found,
                cached.slot_ms);
    std::printf("  heap held by the listing %.1f MiB; peak resident set grew by %.1f MiB\n",
                heap_held / 1048576.0, (peak_after - peak_before) / 1024.0);
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    fs::path base = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path();
    base /= "torv_dos_find_bench_" + std::to_string(getpid());
    run(base, false);
    run(base, true);
    std::error_code ignored;
    fs::remove_all(base, ignored);
    return 0;
}

// The size of a tree as the panel shows it (Shift-S on a directory) against
// du -s over the same tree of 100 directories of 100 small files: the time
// from the key until the program waits for the next one.
//
// Usage: bench_tree_size_bench [directory for the test tree]
// Prints: tree size TORV <seconds> s du <seconds> s
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/torv_main.h"
#include "panel/file_entries.h"
#include "panel/size_display.h"
#include "platform/host/test/test_machine.h"
#include "screen/keyboard.h"

namespace fs = std::filesystem;

namespace {

using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point start) {
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

void make_tree(const fs::path& top) {
    char name[32];
    for (int d = 0; d < 100; ++d) {
        std::snprintf(name, sizeof name, "d%d", d);
        const fs::path dir = top / name;
        fs::create_directories(dir);
        for (int f = 0; f < 100; ++f) {
            std::snprintf(name, sizeof name, "f%d.txt", f);
            std::ofstream(dir / name) << "file " << d << " " << f << "\n";
        }
    }
}

double torv_tree_size(const fs::path& c) {
    test_machine::options o;
    o.drives = "C=" + c.string();
    o.start_directory = c.string();
    std::string error;
    if (!test_machine::power_on(o, error)) return -1;
    test_machine::boot(torv_main);
    for (int i = 0; i < 30 && std::string(entry_table[cursor_index].name) != "T"; ++i) {
        test_machine::press(key::down);
        test_machine::wait_idle();
    }
    if (std::string(entry_table[cursor_index].name) != "T") return -1;
    test_machine::press('S', 0x02);
    const auto start = clock_type::now();
    test_machine::wait_idle();
    const double seconds = seconds_since(start);
    return size_shown == 1 ? seconds : -1;
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path c = (argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path()) /
                       ("torv_tree_size_bench_" + std::to_string(getpid()));
    make_tree(c / "t");
    const double torv = torv_tree_size(c);
    const std::string du = "du -s '" + (c / "t").string() + "' > /dev/null";
    const auto start = clock_type::now();
    const double du_seconds = std::system(du.c_str()) == 0 ? seconds_since(start) : -1;
    std::printf("tree size TORV %.4f s du %.4f s\n", torv, du_seconds);
    std::fflush(stdout);
    std::error_code ignored;
    fs::remove_all(c, ignored);
    // The program's thread still waits for a key: end without the exit
    // handlers, which would wait for it.
    _exit(torv < 0 || du_seconds < 0 ? 1 : 0);
}

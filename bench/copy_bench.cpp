// Copying, side by side with cp on the same file system: a 1 GiB file by
// the copy engine (verify off and on) against cp; a tree of 10,000 small
// files by the tree copy against cp -a; 1,000 marked files into a
// directory of 100,000 against cp. The commands run on the test machine,
// keys and all; each case in a process of its own.
//
// Usage: bench_copy_bench [directory for the test files [file|tree|many]]
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "core/torv_main.h"
#include "fileops/copy_engine.h"
#include "panel/file_entries.h"
#include "platform/host/host_dos.h"
#include "platform/host/test/test_machine.h"

namespace fs = std::filesystem;

namespace {

using bench::clock_type;
using bench::seconds_since;
using bench::timed_shell;

// prefix, i and suffix: a file name made without string concatenation,
// which GCC 12 misjudges at -O3.
std::string numbered(const char* prefix, int i, const char* suffix = "") {
    char name[64];
    std::snprintf(name, sizeof name, "%s%d%s", prefix, i, suffix);
    return name;
}

std::string quoted(const fs::path& path) {
    std::string text(1, '\'');
    text.append(path.string());
    text.push_back('\'');
    return text;
}

void side_by_side(const char* what, double torv, double cp) {
    if (torv < 0 || cp < 0) {
        std::printf("  %-44s failed\n", what);
        return;
    }
    std::printf("  %-44s TORV %8.3f s   cp %8.3f s   ratio %5.2f\n", what, torv, cp, torv / cp);
}

// Runs body in a child process; its result is what the child printed.
template <class Body>
void in_child(Body body) {
    std::fflush(stdout);
    pid_t child = fork();
    if (child == 0) {
        body();
        std::fflush(stdout);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
}

void drop_cache() {
    sync();
}

void big_file(const fs::path& root) {
    fs::path dir = root / "big";
    fs::create_directories(dir / "out");
    {
        std::ofstream out(dir / "big.bin", std::ios::binary);
        std::vector<char> block(1 << 20);
        for (std::size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<char>(i * 131);
        for (int i = 0; i < 1024; ++i)
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    for (int verify : {0, 1}) {
        in_child([&] {
            std::string error;
            std::string map = "C=" + dir.string();
            if (!host::dos_start(map.c_str(), error)) return;
            // The best of three of each, taken in turns: the machine may be
            // busy with other work.
            double torv = -1;
            double cp = -1;
            for (int round = 0; round < 3; ++round) {
                drop_cache();
                auto start = clock_type::now();
                uint16_t code = copy_file("C:\\BIG.BIN", "C:\\OUT\\BIG.BIN", {.verify = verify != 0});
                double t = code == 255 ? seconds_since(start) : -1;
                if (t >= 0 && (torv < 0 || t < torv)) torv = t;
                fs::remove(dir / "out" / "big.bin");
                drop_cache();
                double c =
                    timed_shell("cp " + quoted(dir / "big.bin") + " " + quoted(dir / "out" / "big.bin"));
                if (c >= 0 && (cp < 0 || c < cp)) cp = c;
                fs::remove(dir / "out" / "big.bin");
            }
            side_by_side(verify ? "1 GiB file, verify on (goal 2x)" : "1 GiB file (goal 1.2x)", torv, cp);
        });
    }
    fs::remove_all(dir);
}

// The program started over drive C: in start; keys typed as a user would.
bool boot_over(const fs::path& c, const fs::path& start) {
    test_machine::options o;
    o.drives = "C=" + c.string();
    o.start_directory = start.string();
    std::string error;
    if (!test_machine::power_on(o, error)) {
        std::printf("  power on: %s\n", error.c_str());
        return false;
    }
    test_machine::boot(torv_main);
    return true;
}

void type_and_wait(const std::string& text) {
    for (char c : text) {
        test_machine::press(static_cast<uint8_t>(c));
        test_machine::wait_idle();
    }
}

// Enter at the destination prompt and at its question; the time until the
// program waits for a key again.
double answer_and_time(const std::string& destination) {
    type_and_wait(destination);
    test_machine::press(0x0D);
    test_machine::wait_idle();
    test_machine::press(0x0D);
    auto start = clock_type::now();
    test_machine::wait_idle();
    return seconds_since(start);
}

void small_file_tree(const fs::path& root) {
    fs::path c = root / "tree";
    for (int d = 0; d < 100; ++d) {
        fs::path dir = c / "src" / "t" / numbered("d", d);
        fs::create_directories(dir);
        for (int f = 0; f < 100; ++f)
            std::ofstream(dir / numbered("f", f, ".txt")) << "file " << d << " " << f << "\n";
    }
    in_child([&] {
        if (!boot_over(c, c / "src")) return;
        // The bar from the drive entries down onto T.
        for (int i = 0; i < 20 && std::string(entry_table[cursor_index].name) != "T"; ++i) {
            test_machine::press(0x1050);
            test_machine::wait_idle();
        }
        test_machine::press('c');
        test_machine::wait_idle();
        double torv = answer_and_time("C:\\OUT");
        bool whole = fs::exists(c / "out" / "d99" / "f99.txt");
        drop_cache();
        double cp = timed_shell("cp -a " + quoted(c / "src" / "t") + " " + quoted(c / "cp"));
        side_by_side("tree of 10,000 small files (goal 1x of cp -a)", whole ? torv : -1, cp);
    });
    fs::remove_all(c);
}

void into_a_big_directory(const fs::path& root) {
    fs::path c = root / "many";
    fs::create_directories(c / "src");
    fs::create_directories(c / "dst");
    fs::create_directories(c / "cp");
    for (int i = 0; i < 1000; ++i)
        std::ofstream(c / "src" / numbered("n", i, ".txt")) << i << "\n";
    for (int i = 0; i < 100000; ++i) {
        std::ofstream(c / "dst" / numbered("e", i, ".dat")) << i;
    }
    // cp's directory of the same size, made by hard links.
    if (std::system(("cp -al " + quoted(c / "dst") + "/. " + quoted(c / "cp")).c_str()) != 0) return;
    in_child([&] {
        if (!boot_over(c, c / "src")) return;
        test_machine::press(0x104F);  // End: every file marked
        test_machine::wait_idle();
        test_machine::press('c');
        test_machine::wait_idle();
        double torv = answer_and_time("C:\\DST");
        bool whole = fs::exists(c / "dst" / "n999.txt");
        drop_cache();
        double cp = timed_shell("cp " + quoted(c / "src") + "/* " + quoted(c / "cp"));
        side_by_side("1,000 files into a directory of 100,000 (goal 3x)", whole ? torv : -1, cp);
    });
    fs::remove_all(c);
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    fs::path root = (argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path()) /
                    ("torv_copy_bench_" + std::to_string(getpid()));
    fs::create_directories(root);
    std::printf("copying, TORV against cp on the same file system:\n");
    std::string only = argc > 2 ? argv[2] : "";
    if (only.empty() || only == "file") big_file(root);
    if (only.empty() || only == "tree") small_file_tree(root);
    if (only.empty() || only == "many") into_a_big_directory(root);
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return 0;
}

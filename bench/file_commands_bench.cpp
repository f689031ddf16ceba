// The split and the catenation on big files, side by side with the tools a
// Linux user would reach for: a 1 GiB file cut into pieces of 100 MiB
// against split -b, and 100 files of 10 MiB joined against cat.
//
// Usage: bench_file_commands_bench [directory for the test files]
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
#include "errors/error_codes.h"
#include "fileops/catenation.h"
#include "fileops/file_split.h"
#include "platform/host/test/test_machine.h"

namespace {

namespace fs = std::filesystem;
using bench::clock_type;
using bench::seconds_since;
using bench::timed_shell;

constexpr uint64_t mib = 1048576;

// Writes whole blocks of 1 MiB, so a size that is no multiple of it is rounded up; the callers
// pass multiples. An empty size leaves an empty file.
void write_file(const fs::path& path, uint64_t bytes) {
    std::vector<char> block(mib);
    // The i / 4093 term shifts the pattern slowly, so that it does not simply repeat every 256
    // bytes: byte 256 is 0 like byte 0, but byte 4,096 is 1.
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<char>(i * 7 + i / 4093);
    std::ofstream out(path, std::ios::binary);
    for (uint64_t done = 0; done < bytes; done += block.size())
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
}

void report(const char* what, double seconds, uint64_t bytes) {
    if (seconds < 0)
        std::printf("  %-34s failed\n", what);
    else
        std::printf("  %-34s %7.2f s  %8.1f MiB/s\n", what, seconds, bytes / double(mib) / seconds);
}

// Above 1 means that TORV took longer: 3 s against 2 s prints 1.50. Nothing is printed when either
// run failed, as its time is then negative.
void ratio(double torv, double tool) {
    if (torv > 0 && tool > 0) std::printf("  %-34s %7.2f\n", "ratio TORV / tool", torv / tool);
}

void bench_split(const fs::path& dir) {
    constexpr uint64_t size = 1024 * mib;
    write_file(dir / "c" / "big.bin", size);
    std::printf("1 GiB cut into pieces of 100 MiB:\n");
    char pieces[80] = "D:\\BIG";
    // The split's outcome is read from this global, so it is cleared first; an error left from
    // earlier would otherwise count as a failure of the split.
    error_code = no_error;
    auto start = clock_type::now();
    // The source has no path and is found through the start directory set in main. 1,024 MiB in
    // pieces of 100 MiB makes ten full pieces and one of 24 MiB.
    split_file("BIG.BIN", pieces, 100 * 1024 * 1024, 1);
    double torv = error_code == no_error ? seconds_since(start) : -1;
    report("TORV split by size", torv, size);
    // The tool's pieces get a directory of their own, made before its clock starts, and stay apart
    // from TORV's in d.
    fs::create_directories(dir / "s");
    double tool = timed_shell("cd '" + (dir / "s").string() + "' && split -b 100M '" +
                              (dir / "c" / "big.bin").string() + "' piece.");
    report("split -b 100M", tool, size);
    ratio(torv, tool);
    for (const auto& entry : fs::directory_iterator(dir / "d"))
        fs::remove(entry.path());
    fs::remove_all(dir / "s");
    fs::remove(dir / "c" / "big.bin");
}

void bench_catenate(const fs::path& dir) {
    constexpr int files = 100;
    constexpr uint64_t each = 10 * mib;
    std::string names;
    for (int n = 0; n < files; ++n) {
        std::string name = "part" + std::to_string(n) + ".bin";
        write_file(dir / "c" / name, each);
        names += " '" + (dir / "c" / name).string() + "'";
    }
    std::printf("100 files of 10 MiB joined into one:\n");
    auto start = clock_type::now();
    bool ok = true;
    // Each call adds one source to the same target, and the first error ends the loop and marks
    // the whole run as failed. The sources are the host files written above: part7.bin is reached
    // as C:\PART7.BIN.
    for (int n = 0; n < files && ok; ++n) {
        std::string source = "C:\\PART" + std::to_string(n) + ".BIN";
        ok = catenate_append(source.c_str(), "D:\\ALL.BIN", 1) == no_error;
    }
    double torv = ok ? seconds_since(start) : -1;
    report("TORV catenation (binary)", torv, files * each);
    double tool = timed_shell("cat" + names + " > '" + (dir / "d" / "cat.bin").string() + "'");
    report("cat > file", tool, files * each);
    ratio(torv, tool);
    for (int n = 0; n < files; ++n)
        fs::remove(dir / "c" / ("part" + std::to_string(n) + ".bin"));
    fs::remove(dir / "d" / "all.bin");
    fs::remove(dir / "d" / "cat.bin");
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    fs::path dir = (argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path()) /
                   ("torv_file_commands_bench_" + std::to_string(getpid()));
    fs::create_directories(dir / "c");
    fs::create_directories(dir / "d");
    test_machine::options o;
    o.drives = "C=" + (dir / "c").string() + ";D=" + (dir / "d").string();
    o.start_directory = (dir / "c").string();
    std::string error;
    if (!test_machine::power_on(o, error)) {
        std::printf("cannot start: %s\n", error.c_str());
        return 0;
    }
    // Boot comes before both measurements, which then call the program's own routines directly
    // from this thread.
    test_machine::boot(torv_main);
    bench_split(dir);
    bench_catenate(dir);
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    // _exit does not flush stdio, so the last lines could be lost without this when the output is
    // a file or pipe.
    std::fflush(stdout);
    _exit(0);
}

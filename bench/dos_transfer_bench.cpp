// Read and write throughput of a 1 GiB file through DOS handles in blocks of
// 32,768 bytes (the copy engine's block), against dd writing and cat reading
// the same amount on the same file system.
//
// Usage: bench_dos_transfer_bench [directory for the test file]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "platform/dos.h"
#include "platform/host/host_dos.h"

namespace {

namespace fs = std::filesystem;
using bench::clock_type;
using bench::seconds_since;
using bench::timed_shell;

// Kept in 16 bits like the count in ax it is compared with: 32,768 fits, 65,536 would not.
constexpr uint16_t block_size = 32768;
constexpr uint64_t file_size = uint64_t{1} << 30;
// 2^30 / 2^15 gives 32,768 blocks with no remainder. It has to divide evenly, since the read pass
// expects exactly file_size bytes and dd is given the same count.
constexpr int blocks = static_cast<int>(file_size / block_size);

double mib_per_second(double seconds) {
    return file_size / 1048576.0 / seconds;
}

// A negative time stands for a failed run, so callers pass -1 in place of a measurement.
void report(const char* what, double seconds) {
    if (seconds < 0)
        std::printf("  %-28s failed\n", what);
    else
        std::printf("  %-28s %7.2f s  %8.1f MiB/s\n", what, seconds, mib_per_second(seconds));
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    fs::path dir = (argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path()) /
                   ("torv_dos_transfer_bench_" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::string error;
    // Drive C: is the test directory itself, so C:\BIG.BIN can be read back by cat from the host
    // side below.
    std::string map = "C=" + dir.string();
    if (!host::dos_start(map.c_str(), error)) {
        std::printf("cannot start: %s\n", error.c_str());
        return 0;
    }
    std::vector<uint8_t> block(block_size);
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<uint8_t>(i * 7);
    std::printf("1 GiB in %u-byte blocks:\n", block_size);

    auto start = clock_type::now();
    dos_result h = dos_create("C:\\BIG.BIN", 0);
    bool ok = !h.carry;
    // A full disk shows in DOS as a short count with carry clear, so ax is checked as well as
    // carry.
    for (int i = 0; ok && i < blocks; ++i) {
        dos_result n = dos_write(h.ax, block.data(), block_size);
        ok = !n.carry && n.ax == block_size;
    }
    // The close falls inside the timed span, because seconds_since is called only in the report
    // after it.
    if (!h.carry) (void)dos_close(h.ax);
    report("DOS write (3Ch, 40h)", ok ? seconds_since(start) : -1);

    start = clock_type::now();
    h = dos_open("C:\\BIG.BIN", 0);
    ok = !h.carry;
    uint64_t total = 0;
    while (ok) {
        dos_result n = dos_read(h.ax, block.data(), block_size);
        // End of file is a count of 0 without carry. An error leaves the loop the same way and is
        // caught afterwards by total falling short of file_size.
        if (n.carry || n.ax == 0) break;
        total += n.ax;
    }
    if (!h.carry) (void)dos_close(h.ax);
    report("DOS read (3Dh, 3Fh)", ok && total == file_size ? seconds_since(start) : -1);

    std::string file = (dir / "big.bin").string();
    std::string dd_file = (dir / "dd.bin").string();
    report("dd bs=32768 (write)", timed_shell("dd if=/dev/zero of='" + dd_file +
                                              "' bs=32768 count=" + std::to_string(blocks) + " status=none"));
    report("cat > /dev/null (read)", timed_shell("cat '" + file + "' > /dev/null"));
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    return 0;
}

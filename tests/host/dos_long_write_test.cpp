// A file the host writes at length, through a handle or a stream, lets its
// directory's watch go (the kernel's event for every write costs a big
// copy more than the rest of its bookkeeping); a short file, or one among
// many entries, keeps it. A directory whose watch went is looked at again,
// so another program's change is still seen, and its next read watches it
// anew.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dos_fixture.h"
#include "platform/dos_stream.h"
#include "platform/host/dos/linux/fault_seams.h"

namespace {

using namespace dos_test;
namespace faults = host::dos::faults;
using host::dos::host_call;

constexpr uint32_t mib = 1u << 20;
constexpr uint16_t block = 32768;

class dos_long_write : public sandbox {
protected:
    // A new file of bytes bytes written through DOS in blocks, as a copy
    // writes it.
    static void write_dos_file(const std::string& path, uint32_t bytes) {
        dos_result r = dos_create(path.c_str(), 0);
        ASSERT_FALSE(r.carry) << path;
        uint16_t handle = r.ax;
        std::vector<uint8_t> data(block);
        for (std::size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<uint8_t>(i * 7 + 3);
        for (uint32_t done = 0; done < bytes;) {
            uint16_t n = static_cast<uint16_t>(std::min<uint32_t>(block, bytes - done));
            r = dos_write(handle, data.data(), n);
            ASSERT_FALSE(r.carry);
            ASSERT_EQ(r.ax, n);
            done += n;
        }
        ASSERT_FALSE(dos_close(handle).carry);
    }

    // The same through a stream, as the split writes its pieces.
    static void write_dos_stream(const std::string& path, uint32_t bytes) {
        std::FILE* stream = dos_stream_open(path.c_str(), "wb");
        ASSERT_NE(stream, nullptr) << path;
        std::vector<char> data(block, 's');
        for (uint32_t done = 0; done < bytes; done += block)
            ASSERT_EQ(std::fwrite(data.data(), 1, block, stream), block);
        ASSERT_EQ(std::fclose(stream), 0);
    }

    static long size_found(const std::string& pattern) {
        std::vector<found_entry> found = find_all(pattern, 0);
        return found.size() == 1 ? static_cast<long>(found[0].size) : -1;
    }
};

TEST_F(dos_long_write, only_a_long_file_among_few_entries_lets_the_watch_go) {
    struct written_case {
        const char* what;
        int other_entries;
        uint32_t bytes;
        bool stream;
        unsigned watches_released;
    };
    // The mark is 16 MiB, or 64 KiB for each entry of the directory where
    // that is more: 300 entries put it past 18 MiB.
    const written_case cases[] = {
        {"a short file", 1, 1 * mib, false, 0},
        {"just below the mark", 1, 16 * mib - block, false, 0},
        {"a long file", 1, 17 * mib, false, 1},
        {"a long file among many entries", 300, 17 * mib, false, 0},
        {"a longer one among as many", 300, 20 * mib, false, 1},
        {"a short file through a stream", 1, 1 * mib, true, 0},
        {"a long file through a stream", 1, 17 * mib, true, 1},
    };
    int n = 0;
    for (const written_case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string name = "w" + std::to_string(n++);
        fs::path out = dir("c/" + name);
        for (int i = 0; i < c.other_entries; ++i)
            write_host_file(out / ("f" + std::to_string(i) + ".txt"), "o");
        start("C=c");
        std::string dos_dir = "C:\\" + name + "\\";
        ASSERT_EQ(find_all(dos_dir + "*.*", 0).size(), static_cast<std::size_t>(c.other_entries));
        count_host_calls();
        if (c.stream)
            write_dos_stream(dos_dir + "BIG.BIN", c.bytes);
        else
            write_dos_file(dos_dir + "BIG.BIN", c.bytes);
        EXPECT_EQ(faults::uses(host_call::inotify_rm_watch), c.watches_released);
        EXPECT_EQ(size_found(dos_dir + "BIG.BIN"), static_cast<long>(c.bytes));
        faults::reset();
    }
}

TEST_F(dos_long_write, another_programs_change_is_seen_after_the_watch_went) {
    fs::path out = dir("c/out");
    write_host_file(out / "other.txt", "o");
    start("C=c");
    ASSERT_EQ(size_found("C:\\OUT\\OTHER.TXT"), 1);
    count_host_calls();
    write_dos_file("C:\\OUT\\BIG.BIN", 17 * mib);
    ASSERT_EQ(faults::uses(host_call::inotify_rm_watch), 1u);

    // Another program writes into a file of that directory and keeps it
    // open: only the watch's modify event would have told of it.
    int fd = ::open((out / "other.txt").c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "more", 4), 4);
    unsigned watches = faults::uses(host_call::inotify_add_watch);
    EXPECT_EQ(size_found("C:\\OUT\\OTHER.TXT"), 5);
    EXPECT_EQ(size_found("C:\\OUT\\BIG.BIN"), static_cast<long>(17 * mib));
    EXPECT_EQ(faults::uses(host_call::inotify_add_watch), watches + 1) << "not watched again at its read";

    // Watched again, the directory's next change comes as an event.
    ASSERT_EQ(::write(fd, "!", 1), 1);
    EXPECT_EQ(size_found("C:\\OUT\\OTHER.TXT"), 6);
    ::close(fd);
}

}  // namespace

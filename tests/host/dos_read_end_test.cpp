// A read that DOS answers with fewer bytes than asked says the file ends
// there: a disk that gives part of a block and then fails must not make a
// copy take the part for the whole file.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "dos_fixture.h"
#include "platform/host/dos/linux/host_calls.h"

namespace {

using namespace dos_test;

class dos_read_end : public sandbox {};

int reads = 0;

// The first read of the file gives 100 bytes, the next one fails.
ssize_t failing_after_part(int fd, void* buffer, std::size_t count) {
    if (fd <= 2) return host::dos::real_calls.read(fd, buffer, count);
    if (++reads == 1) return host::dos::real_calls.read(fd, buffer, count < 100 ? count : 100);
    errno = EIO;
    return -1;
}

TEST_F(dos_read_end, a_read_cut_short_by_a_failing_disk_is_a_failure_not_the_end) {
    write_host_file(dir("c") / "data.bin", std::string(1000, 'd'));
    start("C=c");
    dos_result h = dos_open("C:\\DATA.BIN", 0);
    ASSERT_FALSE(h.carry);
    reads = 0;
    host::dos::faults::move_clock(0);
    host::dos::sys.read = failing_after_part;
    critical_guard guard(answer_fail);
    char buffer[1000];
    dos_result r = dos_read(h.ax, buffer, sizeof buffer);
    EXPECT_TRUE(r.carry) << "read " << r.ax << " bytes as if the file ended there";
    EXPECT_EQ(critical_calls.size(), 1u);
    EXPECT_EQ(reads, 2);
    host::dos::faults::reset();
    EXPECT_FALSE(dos_close(h.ax).carry);
}

ssize_t counted_read(int fd, void* buffer, std::size_t count) {
    if (fd > 2) ++reads;
    return host::dos::real_calls.read(fd, buffer, count);
}

// A read that ends where the file ended at its open is the end, without a
// read more to hear it; a file that another program grew or cut since is
// read on to its end now.
TEST_F(dos_read_end, a_read_to_the_length_seen_at_the_open_asks_no_more) {
    struct read_case {
        const char* what;
        std::size_t after_open;  // the file's length once another program is done
        int reads;
    };
    const read_case cases[] = {
        {"the file as it was opened", 1000, 1},
        {"the file grown after the open", 1500, 2},
        {"the file cut after the open", 600, 2},
    };
    for (const read_case& c : cases) {
        SCOPED_TRACE(c.what);
        write_host_file(dir("c") / "data.bin", std::string(1000, 'd'));
        start("C=c");
        dos_result h = dos_open("C:\\DATA.BIN", 0);
        ASSERT_FALSE(h.carry);
        write_host_file(dir("c") / "data.bin", std::string(c.after_open, 'e'));
        reads = 0;
        host::dos::sys.read = counted_read;
        char buffer[4096];
        dos_result r = dos_read(h.ax, buffer, sizeof buffer);
        host::dos::faults::reset();
        ASSERT_FALSE(r.carry);
        EXPECT_EQ(r.ax, c.after_open);
        EXPECT_EQ(reads, c.reads);
        EXPECT_FALSE(dos_close(h.ax).carry);
    }
}

}  // namespace

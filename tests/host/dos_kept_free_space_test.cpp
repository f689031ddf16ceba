// The free space kept between looks: the host's own writes counted
// against it, another program's use seen at the next real look, and a disk
// that a write finds full reported at once. The file system's answer is
// played by the test, so that nothing else on the machine moves it.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "dos_fixture.h"
#include "platform/host/dos/linux/host_calls.h"

namespace {

using namespace dos_test;

constexpr uint64_t block = 4096;
constexpr uint64_t plenty = 1u << 20;  // 4 GiB of blocks

// The host's clock stands still unless the test moves it, so that no
// figure runs out of time on a slow machine.
constexpr timespec played_start = {1'800'000'000, 0};
timespec played_now = played_start;

int played_clock(clockid_t clock, timespec* now) {
    if (clock != CLOCK_REALTIME) return host::dos::real_calls.clock_gettime(clock, now);
    *now = played_now;
    return 0;
}

void move_played_clock(int64_t milliseconds) {
    int64_t nanoseconds = played_now.tv_nsec + milliseconds % 1000 * 1'000'000;
    played_now.tv_sec +=
        static_cast<time_t>(milliseconds / 1000 + (nanoseconds >= 1'000'000'000) - (nanoseconds < 0));
    played_now.tv_nsec = static_cast<long>((nanoseconds + 1'000'000'000) % 1'000'000'000);
}

// What the file system says, and how often it was asked.
struct played_disk {
    uint64_t free_blocks = plenty;
    int looks = 0;
    uint64_t room = UINT64_MAX;  // the bytes writes may still store
};
played_disk disk;

int played_statvfs(const char*, struct statvfs* fs) {
    ++disk.looks;
    *fs = {};
    fs->f_bsize = fs->f_frsize = block;
    fs->f_blocks = 4 * plenty;
    fs->f_bfree = fs->f_bavail = disk.free_blocks;
    return 0;
}

ssize_t played_write(int fd, const void* buffer, std::size_t count) {
    if (fd <= 2) return host::dos::real_calls.write(fd, buffer, count);
    if (disk.room == 0) {
        errno = ENOSPC;
        return -1;
    }
    ssize_t n = host::dos::real_calls.write(fd, buffer, count < disk.room ? count : disk.room);
    if (n > 0) disk.room -= static_cast<uint64_t>(n);
    return n;
}

class dos_kept_free_space : public sandbox {
protected:
    void SetUp() override {
        sandbox::SetUp();
        start("C=c");
        disk = played_disk{};
        played_now = played_start;
        // The seams in place, the disk and the clock played.
        host::dos::faults::move_clock(0);
        host::dos::sys.statvfs = played_statvfs;
        host::dos::sys.write = played_write;
        host::dos::sys.clock_gettime = played_clock;
    }

    static uint32_t free_clusters() {
        dos_extended_free_space space{};
        dos_result r = dos_get_extended_free_space("C:\\", space);
        EXPECT_FALSE(r.carry) << r.ax;
        return space.available_clusters;
    }

    // A new file of bytes written by the program in blocks of 32 KiB; the
    // bytes DOS stored.
    static uint32_t write_new_file(const char* path, uint32_t bytes) {
        dos_result h = dos_create(path, 0);
        EXPECT_FALSE(h.carry) << h.ax;
        std::string chunk(32768, 'x');
        uint32_t stored = 0;
        for (uint32_t left = bytes; left > 0;) {
            uint16_t n = static_cast<uint16_t>(left < chunk.size() ? left : chunk.size());
            dos_result w = dos_write(h.ax, chunk.data(), n);
            EXPECT_FALSE(w.carry) << w.ax;
            stored += w.ax;
            if (w.ax < n) break;
            left -= n;
        }
        EXPECT_FALSE(dos_close(h.ax).carry);
        return stored;
    }
};

TEST_F(dos_kept_free_space, another_programs_use_shows_at_the_next_real_look) {
    const uint32_t first = free_clusters();
    EXPECT_EQ(first, plenty);
    disk.free_blocks -= 5000;  // another program writes 20 MB
    EXPECT_EQ(free_clusters(), first) << "within a look's time the figure is the one kept";
    move_played_clock(240);
    EXPECT_EQ(free_clusters(), first) << "still within a quarter of a second";
    EXPECT_EQ(disk.looks, 1);
    move_played_clock(10);
    EXPECT_EQ(free_clusters(), first - 5000);
    EXPECT_EQ(disk.looks, 2);
    // A clock set back does not keep a figure for ever.
    move_played_clock(-3'600'000);
    disk.free_blocks -= 1;
    EXPECT_EQ(free_clusters(), first - 5001);
}

TEST_F(dos_kept_free_space, the_hosts_own_writes_are_counted_between_looks) {
    const uint32_t first = free_clusters();
    struct write_case {
        const char* path;
        uint32_t bytes;
        uint32_t blocks;
    };
    const write_case cases[] = {
        {"C:\\ONE.DAT", 100000, 25},  // 24.4 blocks
        {"C:\\TWO.DAT", 4096, 1},
        {"C:\\THREE.DAT", 0, 0},
        {"C:\\FOUR.DAT", 65537, 17},
    };
    uint32_t taken = 0;
    for (const write_case& c : cases) {
        EXPECT_EQ(write_new_file(c.path, c.bytes), c.bytes);
        taken += c.blocks;
        EXPECT_EQ(free_clusters(), first - taken) << c.path;
    }
    EXPECT_EQ(disk.looks, 1);
    // A file rewritten in place takes nothing more.
    dos_result h = dos_open("C:\\ONE.DAT", 2);
    ASSERT_FALSE(h.carry);
    std::string some(1000, 'y');
    ASSERT_EQ(dos_write(h.ax, some.data(), 1000).ax, 1000);
    ASSERT_FALSE(dos_close(h.ax).carry);
    EXPECT_EQ(free_clusters(), first - taken);
    EXPECT_EQ(disk.looks, 1);
}

TEST_F(dos_kept_free_space, a_change_the_host_does_not_count_makes_the_next_look_real) {
    struct change_case {
        const char* what;
        void (*change)();
    };
    const change_case cases[] = {
        {"a delete", [] { EXPECT_FALSE(dos_delete("C:\\GONE.DAT").carry); }},
        {"a file cut by a create", [] { EXPECT_FALSE(dos_close(dos_create("C:\\CUT.DAT", 0).ax).carry); }},
        {"a directory made", [] { EXPECT_FALSE(dos_make_dir("C:\\SUB").carry); }},
        {"a directory removed", [] { EXPECT_FALSE(dos_remove_dir("C:\\SUB").carry); }},
    };
    write_host_file(root / "c" / "gone.dat", std::string(10000, 'g'));
    write_host_file(root / "c" / "cut.dat", std::string(10000, 'c'));
    for (const change_case& c : cases) {
        const uint32_t before = free_clusters();
        disk.free_blocks += 3;
        c.change();
        EXPECT_EQ(free_clusters(), before + 3) << c.what;
    }
}

TEST_F(dos_kept_free_space, a_disk_a_write_finds_full_is_reported_full_at_once) {
    ASSERT_EQ(free_clusters(), plenty);
    // Another program fills the disk; the kept figure does not know yet.
    disk.free_blocks = 0;
    disk.room = 0;
    EXPECT_EQ(write_new_file("C:\\FULL.DAT", 100000), 0u) << "a full disk stores nothing";
    EXPECT_EQ(free_clusters(), 0u);
}

TEST_F(dos_kept_free_space, a_write_that_comes_up_short_is_reported_at_once) {
    ASSERT_EQ(free_clusters(), plenty);
    // The disk takes one block and no more.
    disk.free_blocks = 2;
    disk.room = block;
    EXPECT_EQ(write_new_file("C:\\SHORT.DAT", 40000), block);
    EXPECT_EQ(free_clusters(), 2u);
}

TEST_F(dos_kept_free_space, near_the_end_of_the_disk_every_look_is_real) {
    disk.free_blocks = 1000;  // 4 MB
    EXPECT_EQ(free_clusters(), 1000u);
    disk.free_blocks = 990;
    EXPECT_EQ(free_clusters(), 990u);
    write_new_file("C:\\SMALL.DAT", 8192);
    disk.free_blocks = 988;
    EXPECT_EQ(free_clusters(), 988u);
    EXPECT_EQ(disk.looks, 3);
}

}  // namespace

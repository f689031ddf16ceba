// Disk figures as DOS function 36h reports them, and drive classes from the
// drive map.
#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include "dos_fixture.h"
#include "platform/host/dos/linux/file_system_kind.h"
#include "platform/host/dos/services/disk_figures.h"

namespace {

using namespace dos_test;
using host::dos::extended_figures_for;
using host::dos::figures_for;

TEST(disk_figures, clusters_are_the_smallest_that_keep_sixteen_bit_counts) {
    struct figure_case {
        uint64_t total;
        uint64_t free;
        uint16_t sectors_per_cluster;
        uint16_t total_clusters;
        uint16_t free_clusters;
    };
    constexpr uint64_t mib = 1 << 20;
    const figure_case cases[] = {
        {1474560, 1000000, 1, 2880, 1953},                  // a 1.44 MB floppy
        {65535 * 512ull, 0, 1, 65535, 0},                   // the largest disk of 512-byte clusters
        {65536 * 512ull, 65536 * 512ull, 2, 32768, 32768},  // one byte more needs 1 KiB clusters
        {20 * mib, 20 * mib + 4096, 1, 40960 / 1, 40960},   // free never exceeds total
        {4096 * mib, 1024 * mib, 128, 65535, 16384},        // 4 GiB: 64 KiB clusters
        {2000000 * mib, 1000000 * mib, 128, 65535, 65535},  // beyond: counts capped
        {0, 0, 1, 0, 0},
    };
    for (const figure_case& k : cases) {
        auto f = figures_for(k.total, k.free);
        EXPECT_EQ(f.bytes_per_sector, 512);
        EXPECT_EQ(f.sectors_per_cluster, k.sectors_per_cluster) << k.total;
        EXPECT_EQ(f.total_clusters, k.total_clusters) << k.total;
        EXPECT_EQ(f.free_clusters, k.free_clusters) << k.total;
    }
    // For every size: a power-of-two cluster of at most 64 KiB, counts in 16
    // bits, free within total; total, free and used bytes whole clusters.
    for (uint64_t total = 1000; total < (uint64_t{1} << 44); total = total * 3 + 7) {
        auto f = figures_for(total, total / 3);
        uint32_t cluster = uint32_t{f.sectors_per_cluster} * f.bytes_per_sector;
        EXPECT_EQ(cluster & (cluster - 1), 0u) << total;
        EXPECT_LE(cluster, 65536u);
        EXPECT_LE(f.free_clusters, f.total_clusters);
        if (cluster < 65536) {
            EXPECT_LE(total / cluster, 65535u) << total;
        }
        if (cluster > 512) {
            EXPECT_GT(total / (cluster / 2), 65535u) << "cluster not the smallest for " << total;
        }
    }
}

TEST(disk_figures, the_extended_figures_are_the_file_systems_own) {
    struct figure_case {
        uint64_t block, blocks, free;
        uint32_t sectors_per_cluster, bytes_per_sector, total_clusters, free_clusters;
    };
    const figure_case cases[] = {
        {4096, 122070312, 61035156, 8, 512, 122070312, 61035156},  // 500 GB of 4 KiB blocks
        {512, 100, 200, 1, 512, 100, 100},                         // free never exceeds total
        {1024, 0, 0, 2, 512, 0, 0},
        {100, 7, 3, 1, 100, 7, 3},  // a block that is no multiple of 512
        // 32 TiB of 4 KiB blocks: the cluster doubles until the count fits.
        {4096, uint64_t{1} << 33, uint64_t{1} << 32, 32, 512, 1u << 31, 1u << 30},
    };
    for (const figure_case& k : cases) {
        auto f = extended_figures_for(k.block, k.blocks, k.free);
        EXPECT_EQ(f.sectors_per_cluster, k.sectors_per_cluster) << k.blocks;
        EXPECT_EQ(f.bytes_per_sector, k.bytes_per_sector) << k.blocks;
        EXPECT_EQ(f.total_clusters, k.total_clusters) << k.blocks;
        EXPECT_EQ(f.free_clusters, k.free_clusters) << k.blocks;
    }
}

class dos_disk : public sandbox {};

// Network FUSE mounts are told by their mount's type, or by an older
// mount's source; optional fields before the separator vary in number.
TEST(disk_figures, mount_lines_give_the_type_and_source_of_their_device) {
    struct line_case {
        const char* line;
        const char* device;
        bool found;
        const char* type;
        const char* source;
    };
    const line_case cases[] = {
        {"36 35 0:44 / /mnt/far rw,nosuid shared:7 - fuse.sshfs me@far:/home rw,user_id=0\n", "0:44", true,
         "fuse.sshfs", "me@far:/home"},
        {"40 1 0:51 / /old rw - fuse sshfs#far:/srv rw\n", "0:51", true, "fuse", "sshfs#far:/srv"},
        {"22 1 8:1 / / rw,relatime master:1 unbindable - ext4 /dev/sda1 rw", "8:1", true, "ext4",
         "/dev/sda1"},
        {"22 1 8:1 / / rw - ext4 /dev/sda1 rw", "8:10", false, "", ""},  // a device that only begins alike
        {"22 1 8:1 / / rw ext4 /dev/sda1 rw", "8:1", false, "", ""},     // no separator
    };
    for (const line_case& c : cases) {
        std::string type, source;
        EXPECT_EQ(host::dos::mount_line_names(c.line, c.device, type, source), c.found) << c.line;
        EXPECT_EQ(type, c.type) << c.line;
        EXPECT_EQ(source, c.source) << c.line;
    }
}

TEST_F(dos_disk, free_space_of_a_real_drive) {
    start("C=c");
    write_host_file(root / "c" / "some.dat", std::string(100000, 'x'));
    uint16_t available = 0, bytes = 0, total = 0;
    uint16_t sectors = dos_get_free_space(0, available, bytes, total);
    ASSERT_NE(sectors, 0xFFFF);
    EXPECT_EQ(bytes, 512);
    EXPECT_GT(total, 0);
    EXPECT_LE(available, total);
    EXPECT_EQ(sectors & (sectors - 1), 0);
    uint16_t again_available = 0, again_bytes = 0, again_total = 0;
    EXPECT_EQ(dos_get_free_space(3, again_available, again_bytes, again_total), sectors);
    EXPECT_EQ(again_total, total);
}

TEST_F(dos_disk, the_extended_free_space_is_what_statvfs_says) {
    start("C=c;E=e");
    struct statvfs fs;
    ASSERT_EQ(statvfs((root / "c").c_str(), &fs), 0);
    dos_extended_free_space space{};
    dos_result r = dos_get_extended_free_space("c:\\", space);
    ASSERT_FALSE(r.carry) << r.ax;
    EXPECT_EQ(space.size, sizeof space);
    uint64_t cluster = uint64_t{space.sectors_per_cluster} * space.bytes_per_sector;
    uint64_t block = fs.f_frsize ? fs.f_frsize : fs.f_bsize;
    EXPECT_EQ(uint64_t{space.total_clusters} * cluster, uint64_t{fs.f_blocks} * block);
    // Free space moves with whatever else runs on the machine: within 1%.
    double free = double(space.available_clusters) * double(cluster);
    EXPECT_NEAR(free, double(fs.f_bavail) * double(block), double(fs.f_blocks) * double(block) / 100);
    EXPECT_EQ(space.total_units, space.total_clusters);

    EXPECT_EQ(dos_get_extended_free_space("Q:\\", space).ax, dos_error::invalid_drive);
    EXPECT_EQ(dos_get_extended_free_space("", space).ax, dos_error::invalid_drive);
    critical_guard guard(answer_fail);
    fs::remove_all(root / "e");
    EXPECT_EQ(dos_get_extended_free_space("E:\\", space).ax, dos_error::not_ready);
    EXPECT_EQ(critical_calls.size(), 1u);
}

}  // namespace

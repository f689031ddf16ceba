// Disk free space (36h), removable and remote drives (4408h, 4409h).
#include "platform/host/dos/services/disk_figures.h"

#include <cstring>

#include "platform/dos.h"
#include "platform/host/dos/linux/errno_to_dos.h"
#include "platform/host/dos/linux/file_system_kind.h"
#include "platform/host/dos/linux/host_calls.h"
#include "platform/host/dos/naming/path_resolution.h"
#include "platform/host/dos/services/console.h"
#include "platform/host/dos/services/critical_error.h"
#include "platform/host/dos/services/drive_map.h"
#include "platform/host/dos/services/kept_free_space.h"

namespace host::dos {

namespace {

// Turns the host's statvfs figures into the cluster and sector counts DOS programs read, and
// answers the removable and remote questions from the drive table. Each service first finds the
// drive's index in drives and refuses one that drive_exists does not accept. The two free space
// services then share query_file_system, which checks that the drive is ready before looking, and
// leave the arithmetic to figures_for (16-bit counts) or extended_figures_for (32-bit counts),
// which touch no shared state.
constexpr uint16_t sector_bytes = 512;
constexpr uint64_t largest_cluster = 65536;
constexpr uint64_t max_clusters = 65535;
// Returned in place of sectors per cluster, which figures_for keeps at 128 or less (65536 / 512),
// so the two cannot be confused.
constexpr uint16_t unknown_drive = 0xFFFF;
constexpr uint16_t remote_bit = 0x1000;

// 0 is the default drive and 1 is A:, so 3 gives index 2, C:. The result is unchecked: pass it to
// drive_exists before indexing drives.
int drive_number_of(uint8_t drive) {
    return drive == 0 ? default_drive : drive - 1;
}

}  // namespace

disk_figures figures_for(uint64_t total_bytes, uint64_t free_bytes) {
    uint64_t cluster = sector_bytes;
    // 1 GiB is 65536 clusters of 16 KiB, one too many, so the loop goes on to 32 KiB: 32768
    // clusters of 64 sectors.
    while (total_bytes / cluster > max_clusters && cluster < largest_cluster)
        cluster *= 2;
    uint64_t total = total_bytes / cluster;
    if (total > max_clusters) total = max_clusters;
    uint64_t available = free_bytes / cluster;
    // Compared with the capped total, so free space never exceeds the disk and fits the 16-bit
    // cast.
    if (available > total) available = total;
    return {static_cast<uint16_t>(cluster / sector_bytes), sector_bytes, static_cast<uint16_t>(total),
            static_cast<uint16_t>(available)};
}

extended_figures extended_figures_for(uint64_t block_bytes, uint64_t total_blocks, uint64_t free_blocks) {
    if (block_bytes == 0) block_bytes = sector_bytes;
    if (free_blocks > total_blocks) free_blocks = total_blocks;
    // Doubling the block while halving both counts keeps the size, but for an odd block dropped:
    // 2^33 blocks of 4096 bytes become 2^31 of 16384.
    while (total_blocks > 0xFFFFFFFFu) {
        block_bytes *= 2;
        total_blocks /= 2;
        free_blocks /= 2;
    }
    // A 4096-byte block gives 8 sectors of 512; a 1000-byte block becomes a single sector of 1000.
    uint64_t sector = block_bytes % sector_bytes == 0 ? sector_bytes : block_bytes;
    return {static_cast<uint32_t>(block_bytes / sector), static_cast<uint32_t>(sector),
            static_cast<uint32_t>(total_blocks), static_cast<uint32_t>(free_blocks)};
}

}  // namespace host::dos

using namespace host::dos;

namespace {

// The drive's file system, asked under the drive's checks (the figure
// kept between looks: see kept_free_space.h).
outcome query_file_system(int unit, struct statvfs& fs) {
    return guarded([&] {
        outcome ready = check_drive_ready(unit);
        if (ready.error || ready.critical >= 0) return ready;
        int error = 0;
        if (!look_at_free_space(unit, drives[unit].root, fs, error))
            return from_errno(error, static_cast<uint8_t>(unit), false, dos_error::path_not_found);
        return success();
    });
}

// statvfs counts its blocks in f_frsize units; f_bsize serves only when that is zero.
uint64_t block_of(const struct statvfs& fs) {
    return fs.f_frsize ? fs.f_frsize : fs.f_bsize;
}

}  // namespace

uint16_t dos_get_free_space(uint8_t drive, uint16_t& available_clusters, uint16_t& bytes_per_sector,
                            uint16_t& total_clusters) {
    note_disk_activity();
    int unit = drive_number_of(drive);
    if (!drive_exists(unit)) return unknown_drive;
    struct statvfs fs;
    if (query_file_system(unit, fs).error) return unknown_drive;
    uint64_t block = block_of(fs);
    // f_bavail leaves out blocks reserved for privileged users. Both counts are widened before
    // multiplying so that the byte totals are computed in 64 bits.
    disk_figures figures =
        figures_for(static_cast<uint64_t>(fs.f_blocks) * block, static_cast<uint64_t>(fs.f_bavail) * block);
    available_clusters = figures.free_clusters;
    bytes_per_sector = figures.bytes_per_sector;
    total_clusters = figures.total_clusters;
    return figures.sectors_per_cluster;
}

dos_result dos_get_extended_free_space(const char* root, dos_extended_free_space& space) {
    note_disk_activity();
    // root[1] is read only once root[0] is known not to end the string. Whatever follows the colon
    // is ignored.
    if (root == nullptr || root[0] == '\0' || root[1] != ':') return {dos_error::invalid_drive, true};
    char letter = root[0];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    int unit = letter - 'A';
    if (letter < 'A' || letter > 'Z' || !drive_exists(unit)) return {dos_error::invalid_drive, true};
    struct statvfs fs;
    outcome o = query_file_system(unit, fs);
    if (o.error) return to_result(o);
    extended_figures f = extended_figures_for(block_of(fs), fs.f_blocks, fs.f_bavail);
    space = {};
    space.size = sizeof space;
    space.sectors_per_cluster = f.sectors_per_cluster;
    space.bytes_per_sector = f.bytes_per_sector;
    space.available_clusters = f.free_clusters;
    space.total_clusters = f.total_clusters;
    space.available_units = f.free_clusters;
    space.total_units = f.total_clusters;
    // Sector counts as far as 32 bits reach.
    auto sectors = [&](uint32_t clusters) {
        // Multiplied in 64 bits: 2^31 clusters of 8 sectors would wrap to 0 in 32, and are
        // reported as 0xFFFFFFFF instead.
        uint64_t n = static_cast<uint64_t>(clusters) * f.sectors_per_cluster;
        return n > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(n);
    };
    space.available_sectors = sectors(f.free_clusters);
    space.total_sectors = sectors(f.total_clusters);
    return {0, false};
}

dos_result dos_ioctl_is_removable(uint8_t drive) {
    note_disk_activity();
    int unit = drive_number_of(drive);
    if (!drive_exists(unit)) return {dos_error::invalid_drive, true};
    // An unmapped letter is an empty floppy drive.
    bool removable = !drives[unit].mapped || drives[unit].removable;
    return {static_cast<uint16_t>(removable ? 0 : 1), false};
}

dos_result dos_ioctl_is_remote(uint8_t drive, uint16_t& dx) {
    note_disk_activity();
    int unit = drive_number_of(drive);
    if (!drive_exists(unit)) return {dos_error::invalid_drive, true};
    const drive_state& d = drives[unit];
    // The host is asked about the directory only when the drive is mapped and its remote flag is
    // not set.
    bool remote = d.mapped && (d.remote || is_network_directory(d.root));
    dx = remote ? remote_bit : 0;
    return {0, false};
}

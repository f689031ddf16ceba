// Drive figures and drive classes.
#include "panel/disk_info.h"

#include "errors/error_codes.h"
#include "platform/dos.h"
#include "screen/keyboard.h"
#include "settings/settings_block.h"

disk_figures disk_query = {};
disk_figures panel_disk = {};
const char drive_class_names[6][9] = {"UnKnown ", "Floppy  ", "MO Disk ", "Remote  ", "HardDisk", "Ram Disk"};

namespace {

constexpr uint16_t unknown_drive = 0xFFFF;
constexpr uint16_t remote_bit = 0x1000;
constexpr uint16_t fixed_disk = 1;
// 8,388,608 bytes in units of 128 bytes: the line between a RAM disk or
// floppy and a hard disk or MO disk.
constexpr uint32_t large_disk_units = 65536;

}  // namespace

uint8_t drive_class_at(int index) {
    if (index < 0 || index >= 26) return drive_class::unknown;
    uint8_t c = settings_block.drive_table[index][1];
    return c <= drive_class::ram_disk ? c : drive_class::unknown;
}

namespace {

struct drive_geometry {
    uint32_t cluster;
    uint32_t total_clusters;
    uint32_t free_clusters;
};

// 7303h; false where DOS has no such service or does not know the drive.
bool extended_geometry(char letter, drive_geometry& g) {
    char root[4] = {upper(letter), ':', '\\', '\0'};
    dos_extended_free_space space{};
    dos_result r = dos_get_extended_free_space(root, space);
    if (r.carry) return false;
    g = {space.sectors_per_cluster * space.bytes_per_sector, space.total_clusters, space.available_clusters};
    return true;
}

// 36h; false for a drive DOS does not know (FFFFh without a critical error).
bool classic_geometry(char letter, drive_geometry& g) {
    uint16_t available = 0;
    uint16_t bytes_per_sector = 0;
    uint16_t total_clusters = 0;
    uint16_t sectors_per_cluster = dos_get_free_space(static_cast<uint8_t>(drive_number(letter)), available,
                                                      bytes_per_sector, total_clusters);
    if (sectors_per_cluster == unknown_drive) return false;
    g = {static_cast<uint32_t>(sectors_per_cluster) * bytes_per_sector, total_clusters, available};
    return true;
}

}  // namespace

void disk_info(char letter, int query_only) {
    dos_vector previous = critical_guard_begin();
    drive_geometry g{};
    bool known = extended_geometry(letter, g);
    // A critical error of the first service is the drive's answer.
    uint16_t critical = critical_guard_end(previous);
    if (!known && critical == no_error) {
        previous = critical_guard_begin();
        known = classic_geometry(letter, g);
        critical = critical_guard_end(previous);
    }
    error_code = static_cast<int16_t>(critical);
    // A drive DOS does not know has no figures, which is a bad drive to the
    // user.
    if (error_code == no_error && !known) error_code = error::drive_or_name;
    if (error_code == no_error) {
        disk_query.cluster = g.cluster;
        disk_query.free = uint64_t{g.free_clusters} * g.cluster;
        disk_query.total = uint64_t{g.total_clusters} * g.cluster;
        disk_query.used = disk_query.total - disk_query.free;
    } else {
        disk_query.free = disk_failed;
        disk_query.used = disk_failed;
    }
    if (query_only == 0) panel_disk = disk_query;
}

int drive_number(char letter) {
    return upper(letter) - 'A' + 1;
}

int drive_known(char letter) {
    uint16_t dx = 0;
    dos_result r = dos_ioctl_is_remote(static_cast<uint8_t>(drive_number(letter)), dx);
    return r.carry ? 0 : 1;
}

uint8_t drive_class_of(char letter) {
    auto d = static_cast<uint8_t>(drive_number(letter));
    uint16_t dx = 0;
    dos_result remote = dos_ioctl_is_remote(d, dx);
    if (!remote.carry && (dx & remote_bit) != 0) return drive_class::remote;
    dos_result removable = dos_ioctl_is_removable(d);
    if (removable.carry) return drive_class::unknown;
    bool fixed = removable.ax == fixed_disk;
    uint16_t available = 0;
    uint16_t bytes_per_sector = 0;
    uint16_t total_clusters = 0;
    uint16_t sectors_per_cluster = dos_get_free_space(d, available, bytes_per_sector, total_clusters);
    if (sectors_per_cluster == unknown_drive) return drive_class::unknown;
    uint32_t units_per_cluster = static_cast<uint32_t>(sectors_per_cluster) * (bytes_per_sector / 128);
    bool large = units_per_cluster != 0 &&
                 total_clusters >= (large_disk_units + units_per_cluster - 1) / units_per_cluster;
    if (large) return fixed ? drive_class::hard_disk : drive_class::mo_disk;
    return fixed ? drive_class::ram_disk : drive_class::floppy;
}

// Disk free space (36h), removable and remote drives (4408h, 4409h).
#include "platform/host/dos/services/disk_figures.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/dos.h"
#include "platform/host/dos/linux/host_calls.h"
#include "platform/host/dos/naming/path_resolution.h"
#include "platform/host/dos/services/console.h"
#include "platform/host/dos/services/critical_error.h"
#include "platform/host/dos/services/drive_map.h"

namespace host::dos {

namespace {

constexpr uint16_t sector_bytes = 512;
constexpr uint64_t largest_cluster = 65536;
constexpr uint64_t max_clusters = 65535;
constexpr uint16_t unknown_drive = 0xFFFF;
constexpr uint16_t remote_bit = 0x1000;

// File-system magic numbers of network file systems (statfs f_type).
constexpr uint32_t network_magic[] = {
    0x6969,      // NFS
    0x517B,      // SMB
    0xFF534D42,  // CIFS
    0xFE534D42,  // SMB2
    0x01021997,  // 9P
    0x5346414F,  // AFS
    0x6B414653,  // kAFS
    0x00C36400,  // Ceph
    0x73757245,  // Coda
    0x564C,      // NCP
    0x0BD00BD0,  // Lustre
    0x47504653,  // GPFS
    0x20030528,  // OrangeFS
};
constexpr uint32_t fuse_magic = 0x65735546;

// FUSE file systems that reach over the network, by subtype.
constexpr const char* network_fuse[] = {
    "sshfs",    "rclone",    "s3fs",   "gcsfuse",   "curlftpfs", "davfs",    "davfs2",
    "smbnetfs", "glusterfs", "ceph",   "ceph-fuse", "goofys",    "blobfuse", "blobfuse2",
    "httpfs",   "httpdirfs", "ftpfs",  "afpfs",     "cvmfs",     "juicefs",  "seaweedfs",
    "mfs",      "lizardfs",  "webdav", "nfs",
};

// The next blank-separated word of a line; the rest is what follows it.
std::string_view next_word(std::string_view& rest) {
    std::size_t start = rest.find_first_not_of(' ');
    if (start == std::string_view::npos) start = rest.size();
    std::size_t end = rest.find(' ', start);
    if (end == std::string_view::npos) end = rest.size();
    std::string_view word = rest.substr(start, end - start);
    rest.remove_prefix(end);
    return word;
}

// The type of the mount whose device is dev ("fuse.sshfs"), from
// /proc/self/mountinfo; the source too, which older FUSE mounts mark
// "sshfs#host:dir". Read with the C library's streams: the C++ ones would
// bring their whole locale machinery into the program for this one file.
bool mount_of(dev_t dev, std::string& type, std::string& source) {
    FILE* mounts = std::fopen("/proc/self/mountinfo", "re");
    if (mounts == nullptr) return false;
    char wanted[32];
    std::snprintf(wanted, sizeof wanted, "%u:%u", major(dev), minor(dev));
    char* line = nullptr;
    std::size_t capacity = 0;
    bool found = false;
    while (!found && getline(&line, &capacity, mounts) > 0)
        found = mount_line_names(line, wanted, type, source);
    std::free(line);
    std::fclose(mounts);
    return found;
}

bool is_network_fuse(const std::string& dir) {
    struct stat st;
    std::string type, source;
    if (stat(dir.c_str(), &st) != 0 || !mount_of(st.st_dev, type, source)) return false;
    std::string subtype;
    if (type.rfind("fuse.", 0) == 0) {
        subtype = type.substr(5);
    } else if (std::size_t hash = source.find('#'); hash != std::string::npos) {
        subtype = source.substr(0, hash);
    }
    for (const char* name : network_fuse)
        if (subtype == name) return true;
    return false;
}

int drive_number_of(uint8_t drive) {
    return drive == 0 ? default_drive : drive - 1;
}

}  // namespace

bool mount_line_names(std::string_view line, std::string_view device, std::string& type,
                      std::string& source) {
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    std::size_t separator = line.find(" - ");
    if (separator == std::string_view::npos) return false;
    std::string_view fields = line.substr(0, separator), tail = line.substr(separator + 3);
    next_word(fields);  // the mount's id
    next_word(fields);  // its parent's id
    if (next_word(fields) != device) return false;
    type = next_word(tail);
    source = next_word(tail);
    return true;
}

disk_figures figures_for(uint64_t total_bytes, uint64_t free_bytes) {
    uint64_t cluster = sector_bytes;
    while (total_bytes / cluster > max_clusters && cluster < largest_cluster)
        cluster *= 2;
    uint64_t total = total_bytes / cluster;
    if (total > max_clusters) total = max_clusters;
    uint64_t available = free_bytes / cluster;
    if (available > total) available = total;
    return {static_cast<uint16_t>(cluster / sector_bytes), sector_bytes, static_cast<uint16_t>(total),
            static_cast<uint16_t>(available)};
}

extended_figures extended_figures_for(uint64_t block_bytes, uint64_t total_blocks, uint64_t free_blocks) {
    if (block_bytes == 0) block_bytes = sector_bytes;
    if (free_blocks > total_blocks) free_blocks = total_blocks;
    while (total_blocks > 0xFFFFFFFFu) {
        block_bytes *= 2;
        total_blocks /= 2;
        free_blocks /= 2;
    }
    uint64_t sector = block_bytes % sector_bytes == 0 ? sector_bytes : block_bytes;
    return {static_cast<uint32_t>(block_bytes / sector), static_cast<uint32_t>(sector),
            static_cast<uint32_t>(total_blocks), static_cast<uint32_t>(free_blocks)};
}

bool is_network_directory(const std::string& host_dir) {
    struct statfs fs;
    if (statfs(host_dir.c_str(), &fs) != 0) return false;
    uint32_t type = static_cast<uint32_t>(fs.f_type);
    for (uint32_t magic : network_magic)
        if (type == magic) return true;
    return type == fuse_magic && is_network_fuse(host_dir);
}

}  // namespace host::dos

using namespace host::dos;

namespace {

// The drive's file system, asked under the drive's checks.
outcome query_file_system(int unit, struct statvfs& fs) {
    return guarded([&] {
        outcome ready = check_drive_ready(unit);
        if (ready.error || ready.critical >= 0) return ready;
        if (sys.statvfs(drives[unit].root.c_str(), &fs) != 0)
            return from_errno(errno, static_cast<uint8_t>(unit), false, dos_error::path_not_found);
        return success();
    });
}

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
    disk_figures figures =
        figures_for(static_cast<uint64_t>(fs.f_blocks) * block, static_cast<uint64_t>(fs.f_bavail) * block);
    available_clusters = figures.free_clusters;
    bytes_per_sector = figures.bytes_per_sector;
    total_clusters = figures.total_clusters;
    return figures.sectors_per_cluster;
}

dos_result dos_get_extended_free_space(const char* root, dos_extended_free_space& space) {
    note_disk_activity();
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
    bool remote = d.mapped && (d.remote || is_network_directory(d.root));
    dx = remote ? remote_bit : 0;
    return {0, false};
}

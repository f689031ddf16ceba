// What kind of file system holds a directory: the file system's type from
// statfs, and for FUSE the mount's own type in /proc/self/mountinfo.
#include "platform/host/dos/linux/file_system_kind.h"

#include <sys/sysmacros.h>

#include <cstdio>
#include <cstdlib>

#include "platform/host/dos/linux/host_calls.h"
#include "platform/host/dos/linux/host_stream.h"

namespace host::dos {

namespace {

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
    int fd = sys.open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC, 0);
    FILE* mounts = fd < 0 ? nullptr : stream_over(fd, "r");
    if (mounts == nullptr) {
        if (fd >= 0) sys.close(fd);
        return false;
    }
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
    if (sys.stat(dir.c_str(), &st) != 0 || !mount_of(st.st_dev, type, source)) return false;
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

bool is_network_directory(const std::string& host_dir) {
    struct statfs fs;
    if (sys.statfs(host_dir.c_str(), &fs) != 0) return false;
    uint32_t type = static_cast<uint32_t>(fs.f_type);
    for (uint32_t magic : network_magic)
        if (type == magic) return true;
    return type == fuse_magic && is_network_fuse(host_dir);
}

}  // namespace host::dos

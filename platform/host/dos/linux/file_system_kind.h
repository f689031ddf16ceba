// Whether a host directory lies on a network file system.
#pragma once

#include <string>
#include <string_view>

namespace host::dos {

// A network file system (NFS, SMB/CIFS, 9P, AFS, Ceph, a FUSE network
// file system such as sshfs, ...) holds host_dir.
bool is_network_directory(const std::string& host_dir);

// One line of /proc/self/mountinfo: when it describes the mount of device
// ("major:minor"), its file-system type and source.
bool mount_line_names(std::string_view line, std::string_view device, std::string& type, std::string& source);

}  // namespace host::dos

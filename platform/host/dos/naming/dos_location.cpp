// Where a DOS path lies: its drive and whether the drive answers, what a
// link on the way is to the drive, the resolved place as the host and as
// DOS write it, and the text of a drive's current directory.
#include "platform/host/dos/naming/path_resolution.h"

#include "platform/host/dos/linux/link_target.h"
#include "platform/host/dos/naming/change_trust.h"
#include "platform/host/dos/naming/dos_name.h"
#include "platform/host/dos/naming/drive_roots.h"
#include "platform/host/dos/services/drive_map.h"

namespace host::dos {

namespace {

std::string join(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        if (!text.empty()) text += '\\';
        text += name;
    }
    return text;
}

}  // namespace

const std::string& dos_location::directory_path_in(std::string& scratch) const {
    if (!host_directory.empty() && host_directory_depth == host.size()) return host_directory;
    scratch = host_path_of(drives[drive], host);
    return scratch;
}

std::string dos_location::directory_path() const {
    std::string scratch;
    return directory_path_in(scratch);
}

std::string dos_location::path() const {
    if (name.empty()) return directory_path();
    std::string scratch;
    const std::string& directory = directory_path_in(scratch);
    std::string path;
    path.reserve(directory.size() + 1 + host_name.size());
    path += directory;
    if (path.back() != '/') path += '/';
    path += host_name;
    return path;
}

std::string dos_location::dos_directory() const {
    return join(dos);
}

std::string dos_location::dos_path() const {
    std::string text = dos_directory();
    if (name.empty()) return text;
    return text.empty() ? name : text + '\\' + name;
}

link_use use_of_link(int drive, const std::string& path, int& error) {
    error = 0;
    const drive_state& d = drives[drive];
    if (d.outside) return link_use::follow;
    switch (where_link_leads(d.root, path, error)) {
        case link_way::inside:
            return link_use::follow;
        case link_way::unknown:
            return link_use::failed;
        default:
            return link_use::not_an_entry;
    }
}

outcome drive_of(const char* path, int& drive) {
    drive = default_drive;
    if (path[0] == '\0' || path[1] != ':') return success();
    char letter = path[0];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    // The services that take a path report a drive DOS does not have as a
    // path it cannot find.
    if (letter < 'A' || letter > 'Z' || !drive_exists(letter - 'A'))
        return failure(dos_error::path_not_found);
    drive = letter - 'A';
    return success();
}

outcome check_drive_ready(int drive) {
    drain_changes();
    struct stat st;
    return drive_root(drive, true, st);
}

std::string current_directory_text(int drive) {
    drain_changes();
    const drive_state& d = drives[drive];
    std::vector<std::string> names;
    std::vector<std::string> host;
    for (std::size_t i = 0; i < d.cwd_host.size(); ++i) {
        int error;
        directory_listing* listing = read_listing(host_path_of(d, host), error);
        long entry = listing ? listing->find_host(d.cwd_host[i]) : -1;
        if (entry < 0 || !directory_listing::has_dos_name(listing->entries[entry])) return join(d.cwd_dos);
        names.emplace_back(listing->dos_name(listing->entries[entry]).view());
        host.push_back(d.cwd_host[i]);
    }
    return join(names);
}

}  // namespace host::dos

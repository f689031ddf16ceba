// The drives' roots, looked at or taken as last looked at.
#include "platform/host/dos/naming/drive_roots.h"

#include "platform/host/dos/linux/change_watch.h"
#include "platform/host/dos/linux/errno_to_dos.h"
#include "platform/host/dos/linux/file_system_kind.h"
#include "platform/host/dos/linux/root_way.h"
#include "platform/host/dos/naming/change_trust.h"
#include "platform/host/dos/services/drive_map.h"

namespace host::dos {

namespace {

struct root_state {
    bool looked = false;         // found this run, through links or none
    bool through_links = false;  // a link lay on the way at the run's first look
    // The directory the last look through no link found: a path that
    // leads to that same directory again leads nowhere else, whatever lies
    // on its way now.
    bool verified = false;
    dev_t device = 0;
    ino_t inode = 0;
    bool remote_known = false;
    bool remote = false;
    // The root as last looked at, and the generations of the directory
    // structure and of the way it holds for.
    bool known = false;
    struct stat st {};
    uint64_t structure = 0;
    uint64_t way = 0;
};
root_state roots[letters];

outcome not_ready(int drive) {
    return device_error(static_cast<uint8_t>(drive), critical_code::drive_not_ready, false);
}

// Another machine's changes to a network file system send no event here.
bool remote_drive(int drive, root_state& r) {
    if (!r.remote_known) {
        r.remote_known = true;
        r.remote = drives[drive].remote || is_network_directory(drives[drive].root);
    }
    return r.remote;
}

outcome failed_look(int drive, int error) {
    if (missing_on_the_way(error)) return not_ready(drive);
    return from_errno(error, static_cast<uint8_t>(drive), false, dos_error::path_not_found);
}

// The root where its way is taken as it is: links followed.
outcome look_following_links(int drive, struct stat& st) {
    if (sys.stat(drives[drive].root.c_str(), &st) != 0) return failed_look(drive, last_error());
    if (!S_ISDIR(st.st_mode)) return not_ready(drive);
    return success();
}

// The directory the root's path leads to now is the one the last look
// through no link found.
bool leads_to_verified(const std::string& root, const root_state& r, struct stat& st) {
    return r.verified && sys.stat(root.c_str(), &st) == 0 && st.st_dev == r.device && st.st_ino == r.inode;
}

outcome look_at_root(int drive, root_state& r, struct stat& st) {
    const drive_state& d = drives[drive];
    if (d.outside || r.through_links) return look_following_links(drive, st);
    if (leads_to_verified(d.root, r, st)) return success();
    r.verified = false;
    int error = 0;
    switch (look_without_links(d.root, st, error)) {
        case root_look::found:
            r.looked = true;
            if (!S_ISDIR(st.st_mode)) return not_ready(drive);
            r.verified = true;
            r.device = st.st_dev;
            r.inode = st.st_ino;
            return success();
        case root_look::link_on_the_way:
            // The user mapped the drive through a link: it is followed as
            // it was. One put there since leads out of the drive.
            if (r.looked) return not_ready(drive);
            r.looked = true;
            r.through_links = true;
            return look_following_links(drive, st);
        default:
            return failed_look(drive, error);
    }
}

bool still_as_looked_at(const root_state& r) {
    return r.known && r.structure == structure_generation() && r.way == way_generation() &&
           watching_changes();
}

}  // namespace

outcome drive_root(int drive, bool may_trust, struct stat& st) {
    const drive_state& d = drives[drive];
    if (!d.mapped) return not_ready(drive);
    root_state& r = roots[drive];
    if (may_trust && still_as_looked_at(r)) {
        st = r.st;
        return success();
    }
    r.known = false;
    // The way watched before the look: a change after it is an event.
    bool watched =
        !d.outside && !r.through_links && watching_changes() && !remote_drive(drive, r) && watch_way(d.root);
    uint64_t structure = structure_generation(), way = way_generation();
    outcome o = look_at_root(drive, r, st);
    if (o.error || o.critical >= 0) return o;
    if (watched && !r.through_links) {
        r.known = true;
        r.st = st;
        r.structure = structure;
        r.way = way;
    }
    return success();
}

void forget_drive_roots() {
    for (root_state& r : roots)
        r = root_state{};
}

}  // namespace host::dos

// Resolving DOS paths inside their drives.
#include "platform/host/dos/naming/path_resolution.h"

#include <cstring>

#include "platform/host/dos/linux/errno_to_dos.h"
#include "platform/host/dos/linux/host_calls.h"
#include "platform/host/dos/naming/change_trust.h"
#include "platform/host/dos/naming/dos_name.h"
#include "platform/host/dos/naming/dos_path_text.h"
#include "platform/host/dos/naming/drive_roots.h"
#include "platform/host/dos/naming/resolved_directories.h"
#include "platform/host/dos/services/drive_map.h"
#include "platform/host/dos/services/entry_descriptions.h"

namespace host::dos {

namespace {

constexpr std::size_t max_path_text = 127;

// The directory a resolution has just looked at, so that reading its
// listing next does not look at it again.
struct just_seen {
    std::string path;
    struct stat st {};
    directory_listing* known = nullptr;  // the listing of path, trusted without a look
    // Every directory from the root down to path is watched, and no link
    // lies on the way: what path resolved to may be remembered.
    bool watched_way = false;
    struct stat root {};
    // known is the final directory's listing, taken from a remembered way.
    bool at_final = false;
    // Every listing taken on the way, in order, kept while recording.
    bool recording = false;
    std::vector<uint32_t> listings;
};

outcome check_root(int drive);

// A directory found gone when it is read: the whole medium gone with its
// root is a drive not ready, as a search finds it; else a missing path.
outcome unreadable_directory(int drive, int error) {
    if (missing_on_the_way(error)) {
        outcome ready = check_root(drive);
        if (ready.error || ready.critical >= 0) return ready;
    }
    return from_errno(error, static_cast<uint8_t>(drive), false, dos_error::path_not_found);
}

// The listing of a directory on the way down; a directory that cannot be
// read is a missing path, a refused one access denied, a failing one a
// device error.
outcome listing_of(int drive, const std::string& host_dir, just_seen& seen, directory_listing*& listing) {
    if (seen.path != host_dir) {
        // A walk from the current directory: trusted when its path is.
        seen.known = trusted_directory(host_dir, seen.root);
        seen.watched_way = seen.known != nullptr;
        seen.path = seen.known != nullptr ? host_dir : std::string{};
    }
    if (seen.known != nullptr) {
        listing = seen.known;
        if (listing->host_dir != host_dir) listing->host_dir = host_dir;  // the way it was reached last
        if (seen.recording) seen.listings.push_back(listing->number);
        return success();
    }
    int error = 0;
    listing = seen.path == host_dir ? read_listing(host_dir, seen.st, error) : read_listing(host_dir, error);
    if (listing == nullptr) return unreadable_directory(drive, error);
    seen.watched_way = seen.watched_way && seen.path == host_dir && vouched_for(*listing);
    if (seen.watched_way) remember_directory(host_dir, seen.root, *listing);
    if (seen.recording) seen.listings.push_back(listing->number);
    return success();
}

outcome missing_or_failing(int drive, int error) {
    if (missing_on_the_way(error)) return failure(dos_error::path_not_found);
    return from_errno(error, static_cast<uint8_t>(drive), false, dos_error::path_not_found);
}

// A directory on the way down: a name that is not one is a missing path,
// but a disk that fails to say is a device error, never "not there".
outcome directory_step(int drive, const std::string& path, just_seen& seen) {
    seen.known = trusted_directory(path, seen.root);
    if (seen.known != nullptr) {
        seen.path = path;
        return success();
    }
    seen.path.clear();
    if (sys.lstat(path.c_str(), &seen.st) != 0) return missing_or_failing(drive, last_error());
    if (S_ISLNK(seen.st.st_mode)) {
        // A link's retargeting sends no event a directory's watch would
        // tell apart: nothing below it is remembered.
        seen.watched_way = false;
        int error;
        link_use use = use_of_link(drive, path, error);
        if (use == link_use::not_an_entry) return failure(dos_error::path_not_found);
        if (use == link_use::failed) return missing_or_failing(drive, error);
        if (sys.stat(path.c_str(), &seen.st) != 0) return missing_or_failing(drive, last_error());
    }
    if (!S_ISDIR(seen.st.st_mode)) return failure(dos_error::path_not_found);
    seen.path = path;
    return success();
}

// A walk down from the drive's root, which st describes.
void start_at_root(int drive, const struct stat& st, just_seen& seen) {
    seen.path = drives[drive].root;
    seen.st = st;
    seen.root = st;
    seen.known = nullptr;
    seen.watched_way = true;
}

// A look at the root itself, as when a directory was found gone.
outcome check_root(int drive) {
    struct stat st;
    return drive_root(drive, false, st);
}

// Step one: the path's text as the directory to start from (the root or
// the current directory) and the names still to look up, "." and ".."
// resolved in the text.
outcome split_path(const char* path, dos_location& location, std::vector<std::string>& pending) {
    std::string_view rest = path;
    if (rest.size() >= 2 && rest[1] == ':') rest.remove_prefix(2);
    bool absolute = !rest.empty() && is_separator(rest[0]);
    std::vector<std::string> parts = split_components(absolute ? rest.substr(1) : rest);
    if (parts.size() == 1 && parts[0].empty()) parts.clear();

    const drive_state& drive = drives[location.drive];
    location.host = absolute ? std::vector<std::string>{} : drive.cwd_host;
    location.dos = absolute ? std::vector<std::string>{} : drive.cwd_dos;
    for (const std::string& part : parts) {
        if (part.empty()) return failure(dos_error::path_not_found);
        if (part == ".") continue;
        if (part == "..") {
            if (!pending.empty()) {
                pending.pop_back();
            } else if (!location.host.empty()) {
                location.host.pop_back();
                location.dos.pop_back();
            }
            continue;
        }
        if (only_dots(part)) return failure(dos_error::path_not_found);
        pending.push_back(part);
    }
    return success();
}

// Step two, for a relative path: the current directory it starts from is
// looked at again on the way down, as an absolute path's directories are,
// since another program may have put a link out of the drive in its place
// after it was entered.
outcome check_start_directory(const dos_location& location, just_seen& seen) {
    const drive_state& drive = drives[location.drive];
    std::vector<std::string> on_the_way;
    for (const std::string& name : location.host) {
        std::string parent = host_path_of(drive, on_the_way);
        on_the_way.push_back(name);
        std::string path = host_path_of(drive, on_the_way);
        if (directory_listing* known = trusted_directory(path, seen.root)) {
            seen.path = path;
            seen.known = known;
            continue;
        }
        // The parent's listing, so that the way down is known to be
        // watched (and the current directory trusted from then on).
        directory_listing* listing = nullptr;
        outcome o = listing_of(location.drive, parent, seen, listing);
        if (o.error || o.critical >= 0) return o;
        o = directory_step(location.drive, path, seen);
        if (o.error || o.critical >= 0) return o;
    }
    return success();
}

// The listing the last step down found its directory in: a search shows
// ".." with that directory's time.
uint32_t parent_listing_of(const directory_listing* listing) {
    return listing != nullptr ? listing->number : 0;
}

// Step three: down through every directory but the last name's.
outcome walk_directories(dos_location& location, const std::vector<std::string>& pending, just_seen& seen) {
    const drive_state& drive = drives[location.drive];
    directory_listing* listing = nullptr;
    for (std::size_t i = 0; i + 1 < pending.size(); ++i) {
        std::string name;
        if (!canonical_name(pending[i], name)) return failure(dos_error::path_not_found);
        outcome o = listing_of(location.drive, host_path_of(drive, location.host), seen, listing);
        if (o.error || o.critical >= 0) return o;
        long entry = listing->find_dos(name);
        if (entry < 0) return failure(dos_error::path_not_found);
        location.host.emplace_back(listing->host_name(listing->entries[entry]));
        location.dos.push_back(name);
        o = directory_step(location.drive, host_path_of(drive, location.host), seen);
        if (o.error || o.critical >= 0) return o;
    }
    location.parent_listing = parent_listing_of(listing);
    return success();
}

// The length of the names joined as dos_directory() joins them.
std::size_t dos_directory_length(const std::vector<std::string>& names) {
    std::size_t length = names.empty() ? 0 : names.size() - 1;
    for (const std::string& name : names)
        length += name.size();
    return length;
}

// Step four: the final name as the kind of path needs it.
// named: the path names a final name, last.
outcome name_final(dos_location& location, bool named, std::string_view last, final_name kind) {
    location.name.clear();
    location.host_name.clear();
    location.exists = false;
    location.blocked = false;
    location.link = false;
    location.final_seen = false;
    if (!named) {
        // The path names a directory already known: the root, or one on the
        // way from the current directory.
        if (!location.host.empty()) {
            location.host_name = location.host.back();
            location.name = location.dos.back();
            location.host.pop_back();
            location.dos.pop_back();
            location.exists = true;
        }
    } else if (kind == final_name::pattern) {
        char fcb[fcb_length];
        if (!fcb_pattern(last, fcb)) return failure(dos_error::file_not_found);
        location.name = upcase_name(last);
    } else if (!canonical_name(last, location.name)) {
        return failure(kind == final_name::existing ? dos_error::file_not_found : dos_error::path_not_found);
    }
    if (dos_directory_length(location.dos) > max_directory_text) return failure(dos_error::path_not_found);
    return success();
}

// A final name that is a link: followed, or no entry of the drive. A name
// gone since the directory was read is no entry either.
outcome check_final_link(dos_location& location) {
    std::string path = location.path();
    struct stat st;
    if (sys.lstat(path.c_str(), &st) != 0) {
        int error = last_error();
        if (!missing_on_the_way(error))
            return from_errno(error, static_cast<uint8_t>(location.drive), false, dos_error::file_not_found);
        location.exists = false;
        return success();
    }
    if (!S_ISLNK(st.st_mode)) {
        location.final_seen = true;
        location.final_stat = st;
        return success();
    }
    int error;
    link_use use = use_of_link(location.drive, path, error);
    if (use == link_use::failed)
        return from_errno(error, static_cast<uint8_t>(location.drive), false, dos_error::file_not_found);
    location.link = use == link_use::follow;
    location.blocked = !location.link;
    location.exists = location.link;
    return success();
}

// Step five: the final directory's listing, and the final name in it.
outcome look_up_final(dos_location& location, bool named_in_path, final_name kind, just_seen& seen) {
    if (seen.at_final) {
        location.listing = seen.known;
    } else {
        std::string scratch;
        outcome o = listing_of(location.drive, location.directory_path_in(scratch), seen, location.listing);
        if (o.error || o.critical >= 0) return o;
    }
    if (named_in_path && kind != final_name::pattern) {
        long entry = location.listing->find_dos(location.name);
        if (entry >= 0) {
            location.exists = true;
            location.host_name = location.listing->host_name(location.listing->entries[entry]);
            // An entry described since its watch vouches for it is there,
            // and no link.
            file_info known;
            if (kept_description(*location.listing, static_cast<uint32_t>(entry), known)) return success();
            return check_final_link(location);
        }
    }
    return success();
}

}  // namespace

namespace {

// The host path of the location's directory, made once for every use of
// it that follows.
void remember_directory_path(dos_location& location, const std::string& path) {
    location.host_directory = path;
    location.host_directory_depth = location.host.size();
}

// Steps one to three for a path whose directory was resolved before and
// still resolves so, with its listing: the final name is all that is left
// to look up.
bool take_known_way(std::string_view directory, const struct stat& root, dos_location& location,
                    just_seen& seen) {
    const resolved_way* way = trusted_dos_directory(directory, root);
    if (way == nullptr) return false;
    directory_listing* listing = listing_numbered(way->listings.back());
    if (listing->host_dir != way->host_dir) listing->host_dir = way->host_dir;  // the way it was reached last
    location.host = way->host;
    location.dos = way->dos;
    remember_directory_path(location, way->host_dir);
    seen.root = root;
    seen.known = listing;
    seen.watched_way = true;
    seen.at_final = true;
    return true;
}

outcome walk_path(const char* path, dos_location& location, std::vector<std::string>& pending,
                  just_seen& seen) {
    outcome o = split_path(path, location, pending);
    if (o.error) return o;
    o = check_start_directory(location, seen);
    if (o.error || o.critical >= 0) return o;
    return walk_directories(location, pending, seen);
}

}  // namespace

outcome resolve_dos_path(const char* path, final_name kind, dos_location& location) {
    if (strnlen(path, max_path_text + 1) > max_path_text) return failure(dos_error::path_not_found);
    location.host_directory.clear();
    drain_changes();
    outcome o = drive_of(path, location.drive);
    if (o.error) return o;
    // The drive must answer before any name of the path is looked at.
    struct stat root;
    o = drive_root(location.drive, true, root);
    if (o.error || o.critical >= 0) return o;
    just_seen seen;
    std::vector<std::string> pending;
    std::string_view directory, final;
    bool rememberable = split_off_final(path, directory, final);
    bool known = rememberable && take_known_way(directory, root, location, seen);
    if (known) {
        o = name_final(location, true, final, kind);
        if (o.error) return o;
        return look_up_final(location, true, kind, seen);
    }
    start_at_root(location.drive, root, seen);
    seen.recording = rememberable;
    o = walk_path(path, location, pending, seen);
    if (o.error || o.critical >= 0) return o;
    bool named = !pending.empty();
    o = name_final(location, named, named ? std::string_view(pending.back()) : std::string_view{}, kind);
    if (o.error) return o;
    remember_directory_path(location, host_path_of(drives[location.drive], location.host));
    o = look_up_final(location, named, kind, seen);
    if (rememberable && o.error == 0 && o.critical < 0 && seen.watched_way)
        remember_dos_directory(
            directory, seen.root,
            {location.host, location.dos, location.directory_path(), std::move(seen.listings)});
    return o;
}

}  // namespace host::dos

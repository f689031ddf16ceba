// DOS paths to host paths. "." and ".." are resolved in the DOS text (".."
// at a root stays there), so a path never leaves its drive's directory; each
// component is looked up among the DOS names of its host directory, in upper
// case. DOS's limits hold: 8.3 components, at most 63 characters of
// directory path after the root's backslash, at most 127 bytes of text.
//
// The drive is the boundary: a symbolic link on the way, or as the final
// name, is followed only while its target lies inside the drive's
// directory (unless the drive lets links lead out). A link that leaves the
// drive, one whose target is missing and one that goes round a loop are
// no entries of the drive: a path through them is not found, and their
// names cannot be written through.
#pragma once

#include <string>
#include <vector>

#include "platform/host/dos/naming/directory_listing.h"
#include "platform/host/dos/services/critical_error.h"

namespace host::dos {

constexpr std::size_t max_directory_text = 63;

struct dos_location {
    int drive = 0;  // 0 = A
    // From the root down to the directory that holds the final name.
    std::vector<std::string> host;
    std::vector<std::string> dos;
    // The final name in DOS form (a pattern for a search); empty when the
    // path names the drive's root itself.
    std::string name;
    bool exists = false;
    std::string host_name;                 // of the final name, when it exists
    directory_listing* listing = nullptr;  // of the directory
    // The number of the listing the way down found the directory in (its
    // parent's), 0 when the way down looked at none (see parent_listing_of).
    uint32_t parent_listing = 0;
    bool carried = false;  // host_name carried over from a source, see carry_host_name
    // The final name is held by a link that is no entry of the drive
    // (exists is false then): nothing may be made under that name.
    bool blocked = false;
    bool link = false;  // the final name is a link that is followed
    // What the lookup saw of an existing final name that is no link, so
    // that the call that resolved it need not ask again.
    bool final_seen = false;
    struct stat final_stat {};
    // The host path of host as the resolution made it, while host is as
    // deep as it was then (a service that goes on down a level pushes onto
    // host); empty when not made.
    std::string host_directory;
    std::size_t host_directory_depth = 0;

    // The host path of the directory: host_directory, or scratch made to
    // hold it.
    const std::string& directory_path_in(std::string& scratch) const;
    std::string directory_path() const;  // host path of the directory
    std::string path() const;            // host path of the final name
    // The directory path as DOS writes it ("DIR\SUB"), with the final name.
    std::string dos_directory() const;
    std::string dos_path() const;
};

enum class final_name {
    existing,   // must be a valid name: 02h otherwise
    to_create,  // must be a valid name: 03h otherwise
    pattern,    // may hold wild cards
};

enum class link_use {
    follow,        // its target lies inside the drive, or the drive lets links out
    not_an_entry,  // it leaves the drive, its target is missing, or it loops
    failed,        // the disk could not say: error holds the host's error code
};
// The symbolic link at path, a host path of the drive.
link_use use_of_link(int drive, const std::string& path, int& error);

// The drive of a path (its letter, or the default drive): 0Fh for a letter
// that is not a drive.
outcome drive_of(const char* path, int& drive);
// The drive must answer: an unmapped letter, a root that is gone and one
// reached through a link put on its way are "drive not ready". The change
// queue is drained first.
outcome check_drive_ready(int drive);

outcome resolve_dos_path(const char* path, final_name kind, dos_location& location);

// DOS's current directory of a drive, as DOS names read now (the names kept
// from when it was entered where a directory has gone).
std::string current_directory_text(int drive);

}  // namespace host::dos

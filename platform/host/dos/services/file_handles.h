// DOS file handles over host file descriptors. Handles 0 to 4 are the
// standard devices; the program's files get 5 to 19, as under DOS's default
// handle table.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/dos.h"
#include "platform/host/dos/naming/path_resolution.h"
#include "platform/host/dos/services/critical_error.h"

namespace host::dos {

struct open_request {
    uint8_t access;       // 0 read, 1 write, 2 both
    bool create;          // a missing file is created
    bool truncate;        // an existing file is cut to length 0
    bool set_attributes;  // 3Ch: the file gets attr (and the archive bit)
    uint8_t attr;
};

// Opens the host file a DOS path names, with DOS's checks: no directories
// or devices, no writing to a read-only file, a write-protected drive
// raises its critical error, new files by their DOS name, and no opening
// for writing of a file a handle or stream of the program holds open
// (access denied). One try; the caller runs it guarded.
// at: where the file was found or made.
outcome open_dos_file(const char* path, const open_request& request, int& fd, dos_location& at);

// Opens a file with opener (one try, run guarded here) and gives it a
// handle, for the drive of path; the handle or the error.
using file_opener = std::function<outcome(int& fd, dos_location& at)>;
dos_result open_handle(const char* path, const open_request& request, const file_opener& opener);

// Makes the new file that at names, under at.host_name as it stands (the
// caller has chosen it): the drive's write protection, an exclusive
// create and the attributes of request, as for any new file.
outcome make_named_file(dos_location& at, const open_request& request, int& fd);

// Closes every file handle and gives the standard devices back.
void close_all_handles();

}  // namespace host::dos

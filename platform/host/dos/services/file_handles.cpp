// Create and open (3Ch, 3Dh): a DOS path to a host file and its handle.
#include "platform/host/dos/services/file_handles.h"

#include "platform/dos.h"
#include "platform/host/dos/linux/dos_time.h"
#include "platform/host/dos/linux/errno_to_dos.h"
#include "platform/host/dos/linux/host_calls.h"
#include "platform/host/dos/naming/new_entry_names.h"
#include "platform/host/dos/naming/path_resolution.h"
#include "platform/host/dos/services/console.h"
#include "platform/host/dos/services/creation_mode.h"
#include "platform/host/dos/services/drive_map.h"
#include "platform/host/dos/services/entry_descriptions.h"
#include "platform/host/dos/services/file_attributes.h"
#include "platform/host/dos/services/handle_table.h"
#include "platform/host/dos/services/kept_free_space.h"
#include "platform/host/dos/services/open_streams.h"
#include "platform/host/host_dos.h"

namespace host::dos {

namespace {

// What the last open or create saw of its file, for the handle it gets
// (the host runs one DOS call at a time).
struct opened_file {
    mode_t mode = 0;
    dev_t file_system = 0;
    ino_t inode = 0;
    bool length_known = false;
    uint64_t length = 0;
    bool time_known = false;
    time_t mtime = 0;
};
opened_file last_opened;
// The host's error code of the last exclusive create that failed (0 when
// it did not).
int last_created_error = 0;

int open_flags(uint8_t access) {
    switch (access) {
        case access_write:
            return O_WRONLY;
        case access_both:
            return O_RDWR;
        default:
            return O_RDONLY;
    }
}

// Opening without waiting, so that a FIFO that slipped past the checks
// cannot hang the program; regular files only. The flag stays: Linux
// ignores it for a regular file's reads and writes. st: the file opened.
outcome open_regular(const std::string& path, int flags, uint8_t drive, bool writing, int& fd,
                     struct stat& st) {
    fd = sys.open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) return from_errno(last_error(), drive, writing, dos_error::file_not_found);
    if (sys.fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        sys.close(fd);
        fd = -1;
        return failure(dos_error::access_denied);
    }
    return success();
}

// An open file stays the file it was opened as: what its open saw of it
// answers where it was seen.
bool is_file(const open_file& file, const struct stat& target) {
    if (file.inode != 0) return file.file_system == target.st_dev && file.inode == target.st_ino;
    struct stat st;
    return sys.fstat(file.fd, &st) == 0 && st.st_dev == target.st_dev && st.st_ino == target.st_ino;
}

// Whether one of the program's handles or streams holds the file at path
// open, whatever name, link or drive letter it was opened by. A write-open
// of such a file would change what that handle reads: a copy, join or
// split onto itself would cut or grow its own source. DOS with file
// sharing refuses it, and so does this host.
bool held_open(const std::string& path) {
    struct stat target;
    bool looked = false;
    auto look = [&] { return looked || (looked = sys.stat(path.c_str(), &target) == 0); };
    for (int h = first_file_handle; h < handle_count; ++h) {
        const open_file& file = handles[h];
        if (!file.open || file.device || file.fd < 0) continue;
        if (!look()) return false;
        if (is_file(file, target)) return true;
    }
    return some_stream_open() && look() && a_stream_holds(target);
}

outcome open_existing(const dos_location& at, const open_request& request, int& fd) {
    uint8_t drive = static_cast<uint8_t>(at.drive);
    bool writing = request.access != access_read || request.truncate;
    // The type (only a regular file is opened: opening a device may do
    // something of its own) and the owner's write permission (read-only)
    // decide; the stored attributes play no part.
    file_info info;
    int error;
    if (!describe_location(at, info, error, false))
        return from_errno(error, drive, false, dos_error::file_not_found);
    if (info.is_directory || !info.is_regular) return failure(dos_error::access_denied);
    if (writing && (info.attr & dos_attr::read_only)) return failure(dos_error::access_denied);
    if (writing && drives[at.drive].readonly)
        return device_error(drive, critical_code::write_protected, true);
    if (writing && held_open(at.path())) return failure(dos_error::access_denied);
    // A name checked to be no link is opened as no link: one put there since
    // is not followed out of the drive.
    int flags = open_flags(request.access) | (request.truncate ? O_TRUNC : 0) | (at.link ? 0 : O_NOFOLLOW);
    struct stat st;
    outcome o = open_regular(at.path(), flags, drive, writing, fd, st);
    if (o.error != 0 || o.critical >= 0) return o;
    // What the cut gave back is not counted.
    if (request.truncate && info.size > 0) forget_free_space();
    last_opened = {.mode = st.st_mode,
                   .file_system = st.st_dev,
                   .inode = st.st_ino,
                   .length_known = true,
                   .length = static_cast<uint64_t>(st.st_size),
                   .time_known = !request.truncate,
                   .mtime = st.st_mtim.tv_sec};
    if (request.set_attributes) set_created_attributes(fd, request.attr, false);
    return o;
}

// A copy is a copy: a file made under exactly the DOS name of a file held
// open for reading is that file's copy. That file, and its host name, or
// nullptr.
const open_file* source_of_copy(const dos_location& at, std::string_view& host_name) {
    for (int h = first_file_handle; h < handle_count; ++h) {
        const open_file& file = handles[h];
        if (!file.open || file.access != access_read || file.entry < 0) continue;
        const directory_listing* listing = listing_numbered(file.listing);
        if (listing == nullptr) continue;
        const listing_entry& source = listing->entries[file.entry];
        if (listing->dos_name(source).view() != at.name) continue;
        host_name = listing->host_name(source);
        return &file;
    }
    return nullptr;
}

outcome make_file(dos_location& at, const open_request& request, const open_file* source, int& fd);

outcome open_new(dos_location& at, const open_request& request, int& fd) {
    uint8_t drive = static_cast<uint8_t>(at.drive);
    if (drives[at.drive].readonly) return device_error(drive, critical_code::write_protected, true);
    // The copy takes its source's host name where that is safe.
    std::string_view source_host;
    const open_file* source = source_of_copy(at, source_host);
    bool carried = source != nullptr && carry_listed_host_name(at, source_host);
    if (!carried && !new_host_name(at)) return failure(dos_error::path_not_found);
    outcome o = make_file(at, request, source, fd);
    if (!carried || fd >= 0 || !name_taken(last_created_error)) return o;
    // The file system found the carried name taken (a case-blind one finds
    // names the listing does not): the copy gets the 8.3 name.
    at.host_name.clear();
    at.carried = false;
    if (!new_host_name(at)) return failure(dos_error::path_not_found);
    return make_file(at, request, source, fd);
}

// Makes the file at.host_name names; source, when not nullptr, is the file
// it copies.
outcome make_file(dos_location& at, const open_request& request, const open_file* source, int& fd) {
    uint8_t drive = static_cast<uint8_t>(at.drive);
    // A file made by an exclusive create is a new regular file: nothing
    // else can be opened that way, and nothing waits on it.
    // A copy is made with its source's permission bits at once; they are
    // set again after the create only where it may not have given them.
    mode_t mode = source != nullptr ? copied_file_mode(source->mode) : 0666;
    fd = sys.open(at.path().c_str(), open_flags(request.access) | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
                  mode);
    last_created_error = fd >= 0 ? 0 : last_error();
    outcome o = fd >= 0 ? success() : from_errno(last_created_error, drive, true, dos_error::path_not_found);
    if (o.error != 0 || o.critical >= 0) return o;
    note_added(at);
    // A new file lies on its directory's file system.
    last_opened = {.mode = 0,
                   .file_system = at.listing ? at.listing->stamp.device : 0,
                   .inode = 0,
                   .length_known = at.listing != nullptr,
                   .length = 0,
                   .time_known = false,
                   .mtime = 0};
    // The source's mode as its open saw it.
    if (source != nullptr && !create_gives_mode(at.listing, at.directory_path(), mode))
        take_permissions(fd, source->mode);
    if (request.set_attributes) set_created_attributes(fd, request.attr, true);
    return o;
}

}  // namespace

dos_result open_handle(const char* path, const open_request& request, const file_opener& opener) {
    int handle = free_handle();
    if (handle < 0) return {dos_error::too_many_open_files, true};
    int fd = -1;
    int drive = default_drive;
    dos_location at;
    last_opened = {};
    outcome o = guarded([&] {
        outcome d = drive_of(path, drive);
        return d.error ? d : opener(fd, at);
    });
    if (o.error) return to_result(o);
    handles[handle] = {.open = true,
                       .device = false,
                       .fd = fd,
                       .access = request.access,
                       .drive = static_cast<uint8_t>(drive),
                       .archived = request.truncate,
                       .listing = at.listing ? at.listing->number : 0,
                       .entry = at.listing ? at.listing->find_host(at.host_name) : -1,
                       .mode = last_opened.mode,
                       .file_system = last_opened.file_system,
                       .inode = last_opened.inode,
                       .length_known = last_opened.length_known,
                       .length = last_opened.length,
                       .position = 0,
                       .time_kept = last_opened.time_known,
                       .mtime = last_opened.mtime};
    // A create has stored the archive bit with the attributes already.
    if (request.truncate && !request.set_attributes) mark_archived(fd);
    return {static_cast<uint16_t>(handle), false};
}

outcome make_named_file(dos_location& at, const open_request& request, int& fd) {
    if (drives[at.drive].readonly)
        return device_error(static_cast<uint8_t>(at.drive), critical_code::write_protected, true);
    return make_file(at, request, nullptr, fd);
}

outcome open_dos_file(const char* path, const open_request& request, int& fd, dos_location& at) {
    outcome o = resolve_dos_path(path, request.create ? final_name::to_create : final_name::existing, at);
    if (o.error || o.critical >= 0) return o;
    if (at.name.empty()) return failure(dos_error::access_denied);
    if (at.exists) return open_existing(at, request, fd);
    if (!request.create) return failure(dos_error::file_not_found);
    if (at.blocked) return failure(dos_error::access_denied);
    return open_new(at, request, fd);
}

void close_all_handles() {
    for (open_file& file : handles)
        if (file.open && !file.device) sys.close(file.fd);
    for (open_file& file : handles)
        file = open_file{};
    forget_streams();
    open_devices();
}

}  // namespace host::dos

using namespace host::dos;

dos_result dos_create(const char* path, uint16_t attr) {
    note_disk_activity();
    if (attr & (dos_attr::volume_label | dos_attr::directory)) return {dos_error::access_denied, true};
    open_request request = {.access = access_both,
                            .create = true,
                            .truncate = true,
                            .set_attributes = true,
                            .attr = static_cast<uint8_t>(attr)};
    return open_handle(path, request,
                       [&](int& fd, dos_location& at) { return open_dos_file(path, request, fd, at); });
}

dos_result dos_open(const char* path, uint8_t access) {
    note_disk_activity();
    uint8_t mode = access & 0x07;  // sharing and inheritance bits have no meaning here
    if (mode > access_both) return {dos_error::invalid_access, true};
    open_request request = {
        .access = mode, .create = false, .truncate = false, .set_attributes = false, .attr = 0};
    return open_handle(path, request,
                       [&](int& fd, dos_location& at) { return open_dos_file(path, request, fd, at); });
}

// Create, open, close, read, write and seek (3Ch-42h), and the date and time
// of an open file (5700h, 5701h).
//
// Reads and writes are the one place where a critical error may be
// ignored: the service then reports the bytes that were really moved. A
// full disk is no critical error: the write is short, as DOS makes it.
#include "platform/host/dos/services/file_handles.h"

#include "platform/dos.h"
#include "platform/host/dos/linux/dos_time.h"
#include "platform/host/dos/linux/errno_to_dos.h"
#include "platform/host/dos/linux/host_calls.h"
#include "platform/host/dos/naming/path_resolution.h"
#include "platform/host/dos/services/console.h"
#include "platform/host/dos/services/drive_map.h"
#include "platform/host/dos/services/file_attributes.h"
#include "platform/host/dos/services/kept_free_space.h"
#include "platform/host/dos/services/open_streams.h"
#include "platform/host/host_dos.h"

namespace host::dos {

namespace {

constexpr int handle_count = 20;
constexpr int first_file_handle = 5;
constexpr uint8_t access_read = 0;
constexpr uint8_t access_write = 1;
constexpr uint8_t access_both = 2;
constexpr uint16_t seek_error = 0x19;

struct open_file {
    bool open = false;
    bool device = false;
    int fd = -1;
    uint8_t access = access_read;
    uint8_t drive = 0;
    bool archived = false;  // the archive bit has been set since opening
    // The directory listing (its number, 0 for none) and entry the file
    // was opened by.
    uint32_t listing = 0;
    long entry = -1;
    // What the open saw (the type and permission bits, its file system),
    // and, while the host knows it, the file's length and the handle's
    // position, so that a write can say how much of the disk it took.
    mode_t mode = 0;
    dev_t file_system = 0;
    ino_t inode = 0;  // 0: not known
    bool length_known = false;
    uint64_t length = 0;
    uint64_t position = 0;
    // The file's date and time as the handle knows it, as DOS keeps it
    // with the open file: from the open, or as set through the handle,
    // until the handle writes.
    bool time_kept = false;
    time_t mtime = 0;
};

open_file handles[handle_count];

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

// stdin, stdout, stderr, AUX and PRN; the last two lead nowhere.
void open_devices() {
    const int fds[first_file_handle] = {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO, -1, -1};
    const uint8_t modes[first_file_handle] = {access_read, access_write, access_write, access_both,
                                              access_write};
    for (int h = 0; h < first_file_handle; ++h)
        handles[h] = {
            .open = true, .device = true, .fd = fds[h], .access = modes[h], .drive = 0, .archived = true};
}

struct devices_at_start {
    devices_at_start() { open_devices(); }
} devices_at_start_instance;

open_file* file_of(uint16_t handle) {
    if (handle >= handle_count || !handles[handle].open) return nullptr;
    return &handles[handle];
}

int free_handle() {
    for (int h = first_file_handle; h < handle_count; ++h)
        if (!handles[h].open) return h;
    return -1;
}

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
    if (at.final_seen)
        read_seen_file_info(at.path(), at.final_stat, at.host_name, info, false);
    else if (!read_file_info(at.path(), at.host_name, info, error, false))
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
    bool carried = source != nullptr && carry_host_name(at, source_host);
    if (!carried && !new_host_name(at)) return failure(dos_error::path_not_found);
    return make_file(at, request, source, fd);
}

// Makes the file at.host_name names; source, when not nullptr, is the file
// it copies.
outcome make_file(dos_location& at, const open_request& request, const open_file* source, int& fd) {
    uint8_t drive = static_cast<uint8_t>(at.drive);
    // A file made by an exclusive create is a new regular file: nothing
    // else can be opened that way, and nothing waits on it.
    fd = sys.open(at.path().c_str(), open_flags(request.access) | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
                  0666);
    outcome o = fd >= 0 ? success() : from_errno(last_error(), drive, true, dos_error::path_not_found);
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
    if (source != nullptr) take_permissions(fd, source->mode);
    if (request.set_attributes) set_created_attributes(fd, request.attr, true);
    return o;
}

// What a write of done bytes, of count asked, took of the disk. Where the
// host cannot say (a file whose length it does not know, a write that
// failed or came up short: the disk may be full), the figure is looked at
// again.
void count_written(open_file& file, std::size_t done, std::size_t count) {
    uint64_t end = file.position + done;
    if (!file.length_known || file.file_system == 0 || done < count) {
        forget_free_space();
    } else if (end > file.length) {
        note_space_taken(file.file_system, file.length, end);
    }
    if (end > file.length) file.length = end;
    file.position = end;
    if (done > 0) file.time_kept = false;
}

// Moves count bytes; on a device error asks the handler, which may retry
// (the rest of the transfer), ignore (the bytes moved so far count) or fail.
// done: the bytes moved.
outcome move_bytes(open_file& file, bool writing, uint8_t* buffer, uint16_t count, std::size_t& done) {
    for (int retries = 0;; ++retries) {
        int error = 0;
        while (done < count) {
            ssize_t n = writing ? sys.write(file.fd, buffer + done, count - done)
                                : sys.read(file.fd, buffer + done, count - done);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
                // A short read is no end of file yet: a disk that fails
                // gives what it read before the error, and the next read
                // the error. DOS's short count must mean the end.
                continue;
            }
            if (n < 0 && interrupted(last_error())) continue;
            if (n < 0) error = last_error();
            break;
        }
        if (error == 0 || (writing && disk_full(error))) return success(done);
        outcome o = from_errno(error, file.drive, writing, dos_error::access_denied);
        if (o.critical < 0) return done > 0 ? success(done) : o;
        answer a = raise_critical_error(file.drive, static_cast<uint8_t>(o.critical), writing, true);
        if (a == answer::retry && retries < retry_limit) continue;
        if (a == answer::ignore) return success(done);
        return failure(failed_error(o.critical));
    }
}

outcome transfer(open_file& file, bool writing, uint8_t* buffer, uint16_t count) {
    std::size_t done = 0;
    outcome o = move_bytes(file, writing, buffer, count, done);
    if (file.device) return o;
    if (writing)
        count_written(file, done, count);
    else
        file.position += done;
    return o;
}

// A write of zero bytes sets the file's size to the current position.
outcome set_size_here(open_file& file) {
    off_t here = sys.lseek(file.fd, 0, SEEK_CUR);
    if (here < 0 || sys.ftruncate(file.fd, here) != 0) {
        forget_free_space();
        return from_errno(last_error(), file.drive, true, dos_error::access_denied);
    }
    // A file cut or grown here changes the disk by what the host does not
    // count; one that ends here already changes nothing.
    auto length = static_cast<uint64_t>(here);
    if (!file.length_known || file.length != length) forget_free_space();
    file.time_kept = false;
    file.length_known = true;
    file.length = length;
    file.position = length;
    return success(0);
}

// A write that the file system put off (a network file system, a disk
// found full only when the data went out) fails at the close, and its
// error is a write's. The descriptor is gone either way: a retry has
// nothing left to try.
outcome close_host_file(const open_file& file) {
    if (file.device || sys.close(file.fd) == 0 || interrupted(last_error())) return success();
    forget_free_space();
    outcome o = from_errno(last_error(), file.drive, true, dos_error::access_denied);
    if (o.critical < 0) return o;
    answer a = raise_critical_error(file.drive, static_cast<uint8_t>(o.critical), true, true);
    return a == answer::ignore ? success() : failure(failed_error(o.critical));
}

void note_written(open_file& file) {
    if (file.archived || file.device) return;
    mark_archived(file.fd);
    file.archived = true;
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

dos_result dos_close(uint16_t handle) {
    note_disk_activity();
    open_file* file = file_of(handle);
    if (file == nullptr) return {dos_error::invalid_handle, true};
    outcome o = close_host_file(*file);
    *file = open_file{};
    return to_result(o);
}

dos_result dos_read(uint16_t handle, void* buffer, uint16_t count) {
    note_disk_activity();
    open_file* file = file_of(handle);
    if (file == nullptr) return {dos_error::invalid_handle, true};
    if (file->access == access_write) return {dos_error::access_denied, true};
    if (file->fd < 0 || count == 0) return {0, false};
    return to_result(transfer(*file, false, static_cast<uint8_t*>(buffer), count));
}

dos_result dos_write(uint16_t handle, const void* buffer, uint16_t count) {
    note_disk_activity();
    open_file* file = file_of(handle);
    if (file == nullptr) return {dos_error::invalid_handle, true};
    if (file->access == access_read) return {dos_error::access_denied, true};
    if (file->fd < 0) return {count, false};
    if (count == 0 && file->device) return {0, false};
    outcome o = count == 0 ? guarded([&] { return set_size_here(*file); })
                           : transfer(*file, true, static_cast<uint8_t*>(const_cast<void*>(buffer)), count);
    if (o.error == 0 && (o.value > 0 || count == 0)) note_written(*file);
    return to_result(o);
}

dos_result dos_seek(uint16_t handle, uint8_t method, int32_t offset, uint32_t& position) {
    note_disk_activity();
    open_file* file = file_of(handle);
    if (file == nullptr) return {dos_error::invalid_handle, true};
    if (method > 2) return {dos_error::invalid_function, true};
    if (file->device) {
        position = 0;
        return {0, false};
    }
    // From the start, DOS takes CX:DX as an unsigned 32-bit position.
    off_t distance = method == 0 ? static_cast<off_t>(static_cast<uint32_t>(offset)) : offset;
    off_t at = sys.lseek(file->fd, distance, method == 0 ? SEEK_SET : method == 1 ? SEEK_CUR : SEEK_END);
    if (at < 0) return {seek_error, true};
    file->position = static_cast<uint64_t>(at);
    position = dos_size(static_cast<uint64_t>(at));
    return {static_cast<uint16_t>(position), false};
}

dos_result dos_get_file_time(uint16_t handle, uint16_t& time, uint16_t& date) {
    note_disk_activity();
    open_file* file = file_of(handle);
    if (file == nullptr) return {dos_error::invalid_handle, true};
    struct stat st;
    time_t when = file->time_kept                                 ? file->mtime
                  : file->device || sys.fstat(file->fd, &st) != 0 ? host_clock_now().tv_sec
                                                                  : st.st_mtim.tv_sec;
    pack_dos_time(when, time, date);
    return {time, false};
}

dos_result dos_set_file_time(uint16_t handle, uint16_t time, uint16_t date) {
    note_disk_activity();
    open_file* file = file_of(handle);
    if (file == nullptr) return {dos_error::invalid_handle, true};
    if (file->device) return {0, false};
    return to_result(guarded([&] {
        if (drives[file->drive].readonly)
            return device_error(file->drive, critical_code::write_protected, true);
        timespec times[2] = {{0, UTIME_OMIT}, {unpack_dos_time(time, date), 0}};
        if (sys.futimens(file->fd, times) != 0)
            return from_errno(last_error(), file->drive, true, dos_error::access_denied);
        file->time_kept = true;
        file->mtime = times[1].tv_sec;
        return success();
    }));
}

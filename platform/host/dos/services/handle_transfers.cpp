// Close, read, write and seek (3Eh-42h), and the date and time of an open
// file (5700h, 5701h).
//
// Reads and writes are the one place where a critical error may be
// ignored: the service then reports the bytes that were really moved. A
// full disk is no critical error: the write is short, as DOS makes it.
#include "platform/dos.h"
#include "platform/host/dos/linux/dos_time.h"
#include "platform/host/dos/linux/errno_to_dos.h"
#include "platform/host/dos/linux/host_calls.h"
#include "platform/host/dos/services/console.h"
#include "platform/host/dos/services/critical_error.h"
#include "platform/host/dos/services/drive_map.h"
#include "platform/host/dos/services/file_attributes.h"
#include "platform/host/dos/services/handle_table.h"
#include "platform/host/dos/services/kept_free_space.h"
#include "platform/host/dos/services/long_writes.h"
#include "platform/host/host_dos.h"

namespace host::dos {

namespace {

constexpr uint16_t seek_error = 0x19;

// What a write of done bytes, of count asked, took of the disk. Where the
// host cannot say (a file whose length it does not know, a write that
// failed or came up short: the disk may be full), the figure is looked at
// again. A file that grows long lets its directory's watch go.
void count_written(open_file& file, std::size_t done, std::size_t count) {
    uint64_t end = file.position + done;
    note_file_grown(file.listing, file.length, end);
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

}  // namespace host::dos

using namespace host::dos;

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

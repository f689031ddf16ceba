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

// One call of a transfer, done bytes into it. A read away from the
// descriptor's offset (the read-back of a block just written, after the
// seek back over it) is a positioned one and leaves the descriptor where
// the next write goes.
ssize_t move_some(const open_file& file, bool writing, uint8_t* buffer, std::size_t done, std::size_t count) {
    if (writing) return sys.write(file.fd, buffer + done, count - done);
    if (file.position == file.descriptor_offset) return sys.read(file.fd, buffer + done, count - done);
    return sys.pread(file.fd, buffer + done, count - done, static_cast<off_t>(file.position + done));
}

// A read that stops exactly at the length the host knows the file has is
// at the file's end: a disk that fails gives what it read before the
// error, which ends short of that length, so asking once more only to
// hear the end costs a call a file. A file grown or cut by another program
// since ends elsewhere and is asked again.
bool read_to_known_end(const open_file& file, bool writing, std::size_t done) {
    return !writing && !file.device && file.length_known && file.position + done == file.length;
}

// Moves count bytes; on a device error asks the handler, which may retry
// (the rest of the transfer), ignore (the bytes moved so far count) or fail.
// done: the bytes moved.
outcome move_bytes(open_file& file, bool writing, uint8_t* buffer, uint16_t count, std::size_t& done) {
    for (int retries = 0;; ++retries) {
        int error = 0;
        while (done < count) {
            ssize_t n = move_some(file, writing, buffer, done, count);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
                // A short read is no end of file yet: a disk that fails
                // gives what it read before the error, and the next read
                // the error. DOS's short count must mean the end.
                if (read_to_known_end(file, writing, done)) break;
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

// A write goes where the handle's position is: the descriptor is put
// there first when a seek moved the position alone.
outcome descriptor_at_position(open_file& file) {
    if (file.descriptor_offset == file.position) return success();
    return guarded([&] {
        if (sys.lseek(file.fd, static_cast<off_t>(file.position), SEEK_SET) < 0)
            return from_errno(last_error(), file.drive, true, dos_error::access_denied);
        file.descriptor_offset = file.position;
        return success();
    });
}

outcome transfer(open_file& file, bool writing, uint8_t* buffer, uint16_t count) {
    if (file.device) {
        std::size_t done = 0;
        return move_bytes(file, writing, buffer, count, done);
    }
    if (writing) {
        outcome placed = descriptor_at_position(file);
        if (placed.error != 0) return placed;
    }
    bool follows_descriptor = file.position == file.descriptor_offset;
    std::size_t done = 0;
    outcome o = move_bytes(file, writing, buffer, count, done);
    if (follows_descriptor) file.descriptor_offset += done;
    if (writing)
        count_written(file, done, count);
    else
        file.position += done;
    return o;
}

// A write of zero bytes sets the file's size to the current position.
outcome set_size_here(open_file& file) {
    auto here = static_cast<off_t>(file.position);
    if (sys.ftruncate(file.fd, here) != 0) {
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

// Where a seek puts a file's handle; -1 where it cannot go (before the
// start). Only a seek from the end asks the host, which knows the length.
off_t handle_seek(open_file& file, uint8_t method, int32_t offset) {
    // From the start, DOS takes CX:DX as an unsigned 32-bit position.
    if (method == 0) return static_cast<off_t>(static_cast<uint32_t>(offset));
    if (method == 1) {
        off_t at = static_cast<off_t>(file.position) + offset;
        return at < 0 ? -1 : at;
    }
    off_t at = sys.lseek(file.fd, offset, SEEK_END);
    if (at >= 0) file.descriptor_offset = static_cast<uint64_t>(at);
    return at;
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
    off_t at = handle_seek(*file, method, offset);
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

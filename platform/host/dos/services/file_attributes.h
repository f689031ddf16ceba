// DOS attributes of host files. Directory from the file type, read-only from
// the owner's write permission, hidden for dot-names; hidden, system and
// archive also kept in the extended attribute user.DOSATTRIB where the file
// system has extended attributes. A file without that attribute is archived
// (DOS marks every file it writes), a directory is not.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/host/dos/linux/host_calls.h"

namespace host::dos {

struct file_info {
    bool is_directory;
    bool is_regular;
    uint64_t size;
    time_t mtime;
    mode_t mode;
    uint8_t attr;
    bool stored;   // a stored value is there (one that cannot be read too)
    bool is_link;  // read_file_info_at only: a symbolic link, nothing else read
    nlink_t links;
};

// The entry host_name at path; false with the host's error code when it does not
// exist. A symbolic link shows as what it points to, a dangling one as a
// file. Without stored, the stored attributes are not read (the type,
// size, time and mode are all there is to know).
bool read_file_info(const std::string& path, std::string_view host_name, file_info& info, int& error,
                    bool stored = true);
// The same where the caller has just seen the entry, no link, as seen.
void read_seen_file_info(const std::string& path, const struct stat& seen, std::string_view host_name,
                         file_info& info, bool stored = true);
// The same for an entry of the directory open as dir_fd (at dir_path), by
// calls relative to it; a symbolic link is not followed but only shown to
// be one (is_link), so that the caller decides whether it may be.
bool read_file_info_at(int dir_fd, const std::string& dir_path, std::string_view host_name, file_info& info,
                       int& error);

// read_file_info_at in two halves, for entries described many at a time:
// read_entry_at makes the calls, and may run on several threads at once
// when it does not look up the stores of files read lately (look_up
// false: the host's own thread may be filling that table meanwhile);
// remember_reading then keeps what it read, on the host's own thread.
// described_at: whether an entry can be described so (relative to an
// open directory), rather than by its path.
constexpr std::size_t longest_entry_name = 256;
struct entry_reading {
    file_info info{};
    int error = 0;       // the host's error code when not found
    bool found = false;  // what read_file_info_at would give
    struct {
        int16_t stored;
        bool there, answered, read;
    } store{-1, false, false, false};
    dev_t device = 0;
    ino_t inode = 0;
    timespec ctime{};
};
bool described_at(int dir_fd, std::string_view host_name);
void read_entry_at(int dir_fd, std::string_view host_name, entry_reading& reading, bool look_up = true);
void remember_reading(const entry_reading& reading);

// Sizes of 4 GiB and more as DOS's 32 bits can hold them.
inline uint32_t dos_size(uint64_t size) {
    return size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(size);
}

// The stores of files remembered from earlier reads dropped (a new run, a
// planned fault).
void forget_stored_attributes();

// The attributes stored for an open file (-1 when none), and the archive
// bit set again after a write when the stored attributes lack it.
int stored_attributes(int fd);
void mark_archived(int fd);

// 4301h: read-only to the owner's write permission, the rest stored.
// Gives the host's error code of a failure that DOS must report (0 for none).
int set_file_attributes(const std::string& path, std::string_view host_name, const file_info& info,
                        uint8_t attr);
// A copy's permission bits, from its source's mode: read, write and
// execute for owner, group and others as the source has them (the special
// bits stay behind), and always the owner's write, which DOS's read-only
// attribute alone takes away.
void take_permissions(int fd, mode_t source_mode);
// Those bits, as a create asks for them.
mode_t copied_file_mode(mode_t source_mode);
// The same for a directory made as a copy of one; the owner keeps every
// right, so that the copy can be filled.
void take_directory_permissions(const std::string& path, mode_t source_mode);

// The attributes of a file just created (3Ch) with attr; fresh when the
// file did not exist before, and so has nothing stored yet.
void set_created_attributes(int fd, uint8_t attr, bool fresh);

}  // namespace host::dos

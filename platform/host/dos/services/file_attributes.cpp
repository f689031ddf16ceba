// DOS attributes over file modes and user.DOSATTRIB. The stored value is the
// attribute byte as text, "0x22" for hidden and archive; a longer value
// that begins so is read the same way.
#include "platform/host/dos/services/file_attributes.h"

#include <cstdio>
#include <cstring>

#include "platform/dos.h"
#include "platform/host/dos/linux/change_window.h"
#include "platform/host/dos/linux/errno_to_dos.h"
#include "platform/host/dos/linux/extended_attributes.h"
#include "platform/host/dos/linux/host_calls.h"

namespace host::dos {

namespace {

constexpr char attribute_name[] = "user.DOSATTRIB";
constexpr uint8_t stored_bits = dos_attr::hidden | dos_attr::system | dos_attr::archive;

int parse_stored(const char* value, ssize_t length) {
    if (length < 3 || value[0] != '0' || (value[1] != 'x' && value[1] != 'X')) return -1;
    int bits = 0;
    int digits = 0;
    for (ssize_t i = 2; i < length && digits < 4; ++i, ++digits) {
        char c = value[i];
        int digit = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
        if (digit < 0) break;
        bits = bits << 4 | digit;
    }
    return digits == 0 ? -1 : bits & 0xFF;
}

// What a file stores, as read from it: the attributes (-1 when none can
// be read), whether a value is stored at all, and whether the answer is
// the file's own (not a failing disk's).
struct store_read {
    int stored;
    bool there;
    bool answered;
};

template <class Get>
store_read read_stored(Get get) {
    char value[512];
    ssize_t length = get(value, sizeof value);
    if (length >= 0) return {parse_stored(value, length), true, true};
    unread_attribute why = why_unread();
    return {-1, why.there, why.answered};
}

// The stores of files read lately, by identity and change time: setting an
// extended attribute changes a file's ctime, so while the ctime is the
// same the store is. Only a ctime so far back that no later change can
// share its clock tick is kept. A search and then an open or a second
// search of the same files ask for each store once; a directory's worth
// is enough for that, and every slot a first listing fills is resident
// memory, so the table stays small.
struct remembered_store {
    dev_t device;
    ino_t inode;
    timespec ctime;
    store_read read;
};
constexpr std::size_t remembered_count = 1024;
remembered_store remembered[remembered_count];

std::size_t slot_of(dev_t device, ino_t inode) {
    return (static_cast<std::size_t>(inode) * 0x9E3779B97F4A7C15ull ^ device) % remembered_count;
}

bool remembered_for(const remembered_store& slot, const struct stat& st) {
    return slot.read.answered && slot.device == st.st_dev && slot.inode == st.st_ino &&
           slot.ctime.tv_sec == st.st_ctim.tv_sec && slot.ctime.tv_nsec == st.st_ctim.tv_nsec;
}

void remember(dev_t device, ino_t inode, const timespec& ctime, const store_read& read) {
    if (read.answered && changed_long_ago(ctime, ctime.tv_nsec != 0))
        remembered[slot_of(device, inode)] = {device, inode, ctime, read};
}

// The store of a file: the one remembered, else read. The table is only
// looked at here, so that several threads may do this at once.
template <class Get>
store_read looked_up_or_read(const struct stat& st, Get get) {
    const remembered_store& slot = remembered[slot_of(st.st_dev, st.st_ino)];
    return remembered_for(slot, st) ? slot.read : read_stored(get);
}

template <class Get>
store_read stored_of(const struct stat& st, Get get) {
    store_read read = looked_up_or_read(st, get);
    remember(st.st_dev, st.st_ino, st.st_ctim, read);
    return read;
}

// What a file shows without a stored value.
uint8_t default_bits(bool is_directory, bool is_regular) {
    if (is_directory) return 0;
    return is_regular ? dos_attr::archive : dos_attr::system;
}

int format_stored(uint8_t bits, char (&text)[8]) {
    return std::snprintf(text, sizeof text, "0x%02X", bits);
}

}  // namespace

namespace {

// What DOS shows of a file: st and the stored attributes (-1 for none).
void describe(const struct stat& st, bool dangling, int stored, std::string_view host_name, file_info& info) {
    info.stored = stored >= 0;
    info.is_directory = S_ISDIR(st.st_mode);
    info.is_regular = S_ISREG(st.st_mode);
    info.size = dangling || !info.is_regular ? 0 : static_cast<uint64_t>(st.st_size);
    info.mtime = st.st_mtim.tv_sec;
    info.mode = st.st_mode;
    info.links = st.st_nlink;
    uint8_t attr = info.is_directory ? dos_attr::directory : 0;
    attr |= stored >= 0 ? stored & stored_bits : default_bits(info.is_directory, info.is_regular || dangling);
    if ((st.st_mode & S_IWUSR) == 0 && !dangling) attr |= dos_attr::read_only;
    if (!host_name.empty() && host_name[0] == '.') attr |= dos_attr::hidden;
    info.attr = attr;
}

store_read stored_at_path(const struct stat& st, const char* path) {
    return stored_of(
        st, [&](char* value, std::size_t size) { return sys.getxattr(path, attribute_name, value, size); });
}

store_read stored_at(const struct stat& st, int dir_fd, const char* name, bool look_up) {
    auto get = [&](char* value, std::size_t size) {
        return entry_attribute(dir_fd, name, attribute_name, value, size);
    };
    return look_up ? looked_up_or_read(st, get) : read_stored(get);
}

}  // namespace

bool read_file_info(const std::string& path, std::string_view host_name, file_info& info, int& error,
                    bool stored) {
    struct stat st;
    bool dangling = false;
    if (sys.stat(path.c_str(), &st) != 0) {
        error = last_error();
        if (!missing(error) || sys.lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return false;
        dangling = true;
    }
    store_read read = dangling || !stored ? store_read{-1, false, true} : stored_at_path(st, path.c_str());
    describe(st, dangling, read.stored, host_name, info);
    info.stored = read.there;
    return true;
}

void read_seen_file_info(const std::string& path, const struct stat& seen, std::string_view host_name,
                         file_info& info, bool stored) {
    store_read read = stored ? stored_at_path(seen, path.c_str()) : store_read{-1, false, true};
    describe(seen, false, read.stored, host_name, info);
    info.stored = read.there;
}

bool read_file_info_at(int dir_fd, const std::string& dir_path, std::string_view host_name, file_info& info,
                       int& error) {
    if (!described_at(dir_fd, host_name)) {
        info.is_link = false;
        std::string path = dir_path;
        if (path.back() != '/') path += '/';
        path.append(host_name);
        struct stat st;
        if (sys.lstat(path.c_str(), &st) != 0) {
            error = last_error();
            return false;
        }
        info.is_link = S_ISLNK(st.st_mode);
        return info.is_link || read_file_info(path, host_name, info, error);
    }
    entry_reading reading;
    read_entry_at(dir_fd, host_name, reading);
    remember_reading(reading);
    info = reading.info;
    error = reading.error;
    return reading.found;
}

bool described_at(int dir_fd, std::string_view host_name) {
    return dir_fd >= 0 && host_name.size() < longest_entry_name && has_proc_fds();
}

void read_entry_at(int dir_fd, std::string_view host_name, entry_reading& reading, bool look_up) {
    char name[longest_entry_name];
    std::memcpy(name, host_name.data(), host_name.size());
    name[host_name.size()] = '\0';
    reading = entry_reading{};
    struct stat st;
    reading.found = sys.fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (!reading.found) {
        reading.error = last_error();
        return;
    }
    reading.info.is_link = S_ISLNK(st.st_mode);
    if (reading.info.is_link) return;
    store_read read = stored_at(st, dir_fd, name, look_up);
    describe(st, false, read.stored, host_name, reading.info);
    reading.store = {static_cast<int16_t>(read.stored), read.there, read.answered, true};
    reading.device = st.st_dev;
    reading.inode = st.st_ino;
    reading.ctime = st.st_ctim;
}

void remember_reading(const entry_reading& reading) {
    if (reading.store.read)
        remember(reading.device, reading.inode, reading.ctime,
                 {reading.store.stored, reading.store.there, reading.store.answered});
}

void forget_stored_attributes() {
    for (remembered_store& slot : remembered)
        slot = remembered_store{};
}

int stored_attributes(int fd) {
    return read_stored(
               [&](char* value, std::size_t size) { return sys.fgetxattr(fd, attribute_name, value, size); })
        .stored;
}

void mark_archived(int fd) {
    int stored = stored_attributes(fd);
    if (stored < 0 || (stored & dos_attr::archive) != 0) return;
    char text[8];
    int length = format_stored(static_cast<uint8_t>(stored | dos_attr::archive), text);
    sys.fsetxattr(fd, attribute_name, text, length, 0);
}

int set_file_attributes(const std::string& path, std::string_view host_name, const file_info& info,
                        uint8_t attr) {
    mode_t mode = info.mode & 07777;
    mode_t wanted = attr & dos_attr::read_only ? mode & ~S_IWUSR : mode | S_IWUSR;
    if (wanted != mode && sys.chmod(path.c_str(), wanted) != 0) return last_error();

    // Nothing is stored while the attributes are what the file shows
    // without a stored value; a dot-name is hidden either way.
    uint8_t hidden_by_name = !host_name.empty() && host_name[0] == '.' ? dos_attr::hidden : 0;
    uint8_t bits = attr & stored_bits;
    uint8_t implied = default_bits(info.is_directory, info.is_regular) | hidden_by_name;
    if (!info.stored && (bits | hidden_by_name) == implied) return 0;
    char text[8];
    int length = format_stored(bits, text);
    if (sys.setxattr(path.c_str(), attribute_name, text, length, 0) == 0) return 0;
    int error = last_error();
    return store_refused(error) ? 0 : error;
}

mode_t copied_file_mode(mode_t source_mode) {
    return (source_mode & 0777) | S_IWUSR;
}

void take_permissions(int fd, mode_t source_mode) {
    sys.fchmod(fd, copied_file_mode(source_mode));
}

void take_directory_permissions(const std::string& path, mode_t source_mode) {
    sys.chmod(path.c_str(), (source_mode & 0777) | S_IRWXU);
}

void set_created_attributes(int fd, uint8_t attr, bool fresh) {
    uint8_t bits = (attr | dos_attr::archive) & stored_bits;
    if (bits == dos_attr::archive) {
        if (!fresh) sys.fremovexattr(fd, attribute_name);
    } else {
        char text[8];
        int length = format_stored(bits, text);
        sys.fsetxattr(fd, attribute_name, text, length, 0);
    }
    if ((attr & dos_attr::read_only) != 0) {
        struct stat st;
        if (sys.fstat(fd, &st) == 0) sys.fchmod(fd, st.st_mode & 07777 & ~S_IWUSR);
    }
}

}  // namespace host::dos

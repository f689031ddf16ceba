// DOS attributes over file modes and user.DOSATTRIB. The stored value is the
// attribute byte as text, "0x22" for hidden and archive; a longer value
// that begins so is read the same way.
#include "platform/host/dos/file_attributes.h"

#include <sys/xattr.h>

#include <cerrno>
#include <cstdio>

#include "platform/dos.h"
#include "platform/host/dos/host_calls.h"

namespace host::dos {

namespace {

constexpr char attribute_name[] = "user.DOSATTRIB";
constexpr uint8_t stored_bits = dos_attr::hidden | dos_attr::system | dos_attr::archive;

// Returns the attribute byte, or -1 when the text does not start with 0x and a hex digit. At most
// four digits are read and the low byte kept, so "0x0022" and "0x22" both give 0x22; the first
// other character ends the number.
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

// Shared by the path and descriptor forms: get fills the buffer and returns the length, or a
// negative number on failure. A failure of any kind counts as no stored value.
template <class Get>
int read_stored(Get get) {
    char value[512];
    ssize_t length = get(value, sizeof value);
    return length < 0 ? -1 : parse_stored(value, length);
}

// What a file shows without a stored value.
uint8_t default_bits(bool is_directory, bool is_regular) {
    if (is_directory) return 0;
    return is_regular ? dos_attr::archive : dos_attr::system;
}

int format_stored(uint8_t bits, char (&text)[8]) {
    return std::snprintf(text, sizeof text, "0x%02X", bits);
}

// Errors after which a change of attributes still counts as done: the file system or the host's
// rules do not let the value be kept.
bool ignorable(int error) {
    return error == ENOTSUP || error == EPERM || error == ENODATA;
}

}  // namespace

bool read_file_info(const std::string& path, std::string_view host_name, file_info& info, int& error) {
    struct stat st;
    bool dangling = false;
    if (sys.stat(path.c_str(), &st) != 0) {
        error = errno;
        // A symbolic link whose target is missing is still shown, as an empty file with the
        // archive bit. In any other case the error from stat is the one reported.
        if (error != ENOENT || sys.lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return false;
        dangling = true;
    }
    info.is_directory = S_ISDIR(st.st_mode);
    info.is_regular = S_ISREG(st.st_mode);
    info.size = dangling || !info.is_regular ? 0 : static_cast<uint64_t>(st.st_size);
    info.mtime = st.st_mtim.tv_sec;
    info.mode = st.st_mode;
    int stored = dangling ? -1 : read_stored([&](char* value, std::size_t size) {
        return sys.getxattr(path.c_str(), attribute_name, value, size);
    });
    uint8_t attr = info.is_directory ? dos_attr::directory : 0;
    // Only the hidden, system and archive bits come from the stored value; the directory bit
    // follows the file type and read-only follows the mode, whatever the text says.
    attr |= stored >= 0 ? stored & stored_bits : default_bits(info.is_directory, info.is_regular || dangling);
    if ((st.st_mode & S_IWUSR) == 0 && !dangling) attr |= dos_attr::read_only;
    if (!host_name.empty() && host_name[0] == '.') attr |= dos_attr::hidden;
    info.attr = attr;
    return true;
}

int stored_attributes(int fd) {
    return read_stored(
        [&](char* value, std::size_t size) { return sys.fgetxattr(fd, attribute_name, value, size); });
}

// Does nothing without a stored value, since a regular file then shows archive by default.
// Otherwise the bit is added to the stored ones, and a failed write is ignored.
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
    // Read-only maps to the owner's write bit alone: 0644 becomes 0444, and clearing the attribute
    // on 0444 gives back 0644.
    mode_t wanted = attr & dos_attr::read_only ? mode & ~S_IWUSR : mode | S_IWUSR;
    if (wanted != mode && sys.chmod(path.c_str(), wanted) != 0) return errno;

    // Nothing is stored while the attributes are what the file shows
    // without a stored value; a dot-name is hidden either way.
    uint8_t hidden_by_name = !host_name.empty() && host_name[0] == '.' ? dos_attr::hidden : 0;
    uint8_t bits = attr & stored_bits;
    uint8_t implied = default_bits(info.is_directory, info.is_regular) | hidden_by_name;
    char value[512];
    // ERANGE means that a value exists but is longer than the buffer, so it still counts as
    // stored.
    bool has_stored = sys.getxattr(path.c_str(), attribute_name, value, sizeof value) >= 0 || errno == ERANGE;
    // For a regular dot-name, archive alone and archive with hidden both come to 0x22, the implied
    // value, so nothing is written. A value already stored is overwritten even by the defaults, or
    // the old bits would go on showing.
    if (!has_stored && (bits | hidden_by_name) == implied) return 0;
    char text[8];
    int length = format_stored(bits, text);
    if (sys.setxattr(path.c_str(), attribute_name, text, length, 0) != 0 && !ignorable(errno)) return errno;
    return 0;
}

void set_created_attributes(int fd, uint8_t attr) {
    uint8_t bits = (attr | dos_attr::archive) & stored_bits;
    if (bits == dos_attr::archive) {
        // Archive alone is the default for a regular file, so any earlier value is removed instead
        // of being replaced.
        sys.fremovexattr(fd, attribute_name);
    } else {
        char text[8];
        int length = format_stored(bits, text);
        sys.fsetxattr(fd, attribute_name, text, length, 0);
    }
    if ((attr & dos_attr::read_only) != 0) {
        struct stat st;
        // Access is checked when a file is opened, so a descriptor already open for writing goes
        // on working after the owner's write bit is cleared.
        if (sys.fstat(fd, &st) == 0) sys.fchmod(fd, st.st_mode & 07777 & ~S_IWUSR);
    }
}

}  // namespace host::dos

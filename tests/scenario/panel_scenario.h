// What the panel scenarios share: the places of the list on an 80 x 25
// screen, and the entry table read back from the program while it waits
// for a key.
#pragma once

#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "panel/file_entries.h"
#include "scenario.h"
#include "screen/keyboard.h"
#include "temp_directory.h"

namespace panel_scenario {

// The list on 80 x 25: 17 rows from row 5; long format 2 columns at 3 and
// 42, short format 6 columns 13 apart.
constexpr int list_top = 5;
constexpr int list_rows = 17;
struct cell {
    int column;
    int row;
};
inline cell long_cell(int index) {
    int p = index % (2 * list_rows);
    return {3 + (p / list_rows) * 39, list_top + p % list_rows};
}
inline cell short_cell(int index) {
    int p = index % (6 * list_rows);
    return {3 + (p / list_rows) * 13, list_top + p % list_rows};
}

// The name text of an entry as the table holds it ("NAME.EXT", "..", "C:").
inline std::string entry_text(int index) {
    const file_entry& e = entry_table[index];
    std::string text = e.name;
    if (e.ext[0] != '\0') text += std::string(".") + e.ext;
    return text;
}
// The entries after the drive entries, in table order.
inline std::vector<std::string> directory_entries() {
    std::vector<std::string> names;
    for (int i = drive_entry_count; i < entry_count; ++i)
        names.push_back(entry_text(i));
    return names;
}

inline void press_and_wait(uint16_t key_code, uint8_t shift_flags = 0) {
    machine::press(key_code, shift_flags);
    machine::wait_idle();
}

constexpr uint8_t left_shift = 0x02;

// A drive's figures as the panel shows them for a host directory: the file
// system's own block as the cluster (doubled only where the count would not
// fit 32 bits), its block counts.
struct dos_figures {
    uint64_t cluster;
    uint64_t total;
    uint64_t free;
};
inline dos_figures host_figures(const std::string& dir) {
    struct statvfs fs = {};
    statvfs(dir.c_str(), &fs);
    uint64_t block = fs.f_frsize != 0 ? fs.f_frsize : fs.f_bsize;
    uint64_t total_bytes = uint64_t(fs.f_blocks) * block;
    uint64_t free_bytes = uint64_t(fs.f_bavail) * block;
    uint64_t cluster = block;
    while (total_bytes / cluster > 0xFFFFFFFFu)
        cluster *= 2;
    uint64_t total = total_bytes / cluster;
    uint64_t free = std::min<uint64_t>(free_bytes / cluster, total);
    return {cluster, total * cluster, free * cluster};
}

// The number shown in a field, its blanks and commas left out; -1 when the
// field holds anything else.
inline int64_t shown_number(int column, int row, int width) {
    std::string digits;
    for (char c : machine::text_at(column, row, width)) {
        if (c >= '0' && c <= '9') {
            digits.push_back(c);
        } else if (c != ' ' && c != ',') {
            return -1;
        }
    }
    return digits.empty() ? -1 : std::stoll(digits);
}

// A byte figure as shown: its number, times the unit of a K, M or G in the
// field's last cell (1,024 each, the default of the 1K option); -1 when the
// field holds anything else.
inline double shown_bytes(int column, int row, int width) {
    std::string field = machine::text_at(column, row, width);
    const std::string units = "KMG";
    std::size_t unit = field.empty() ? std::string::npos : units.find(field.back());
    if (unit == std::string::npos) return double(shown_number(column, row, width));
    int64_t n = shown_number(column, row, width - 1);
    return n < 0 ? -1 : double(n) * double(uint64_t{1} << (10 * (unit + 1)));
}

// A small file system of its own (a tmpfs), where the machine allows
// mounting one; tests that need it skip themselves elsewhere.
class small_file_system {
public:
    explicit small_file_system(int kilobytes) {
        dir = make_temp_directory("torv-fs").string();
        if (dir.empty()) return;
        std::string size = "size=" + std::to_string(kilobytes) + "k";
        mounted = geteuid() == 0 && mount("tmpfs", dir.c_str(), "tmpfs", 0, size.c_str()) == 0;
    }
    ~small_file_system() {
        if (mounted) umount(dir.c_str());
        if (!dir.empty()) rmdir(dir.c_str());
    }
    small_file_system(const small_file_system&) = delete;
    small_file_system& operator=(const small_file_system&) = delete;
    bool ok() const { return mounted; }
    const std::string& path() const { return dir; }

private:
    std::string dir;
    bool mounted = false;
};

inline int index_of(const std::string& name) {
    for (int i = 0; i < entry_count; ++i)
        if (entry_text(i) == name) return i;
    return -1;
}

// Moves the bar down until it stands on index.
inline void cursor_onto(int index) {
    for (int guard = 0; cursor_index != index && guard < 1100; ++guard)
        press_and_wait(key::down);
}

// Whether some row of the screen holds text.
inline bool screen_shows(const std::string& text) {
    for (int row = 0; row < machine::rows(); ++row)
        if (machine::row_text(row).find(text) != std::string::npos) return true;
    return false;
}

// The bytes of a host file.
inline std::string host_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The bar onto the entry, and Tab marks it.
inline void mark_entry(const std::string& name) {
    cursor_onto(index_of(name));
    press_and_wait('\t');
}

}  // namespace panel_scenario

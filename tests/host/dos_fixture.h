// A sandbox for tests of the host's DOS: a temporary directory of the
// test's own, drives mapped into it, and the process's working directory
// and environment put back afterwards.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/host/dos/linux/fault_seams.h"
#include "platform/host/host_dos.h"
#include "read_file.h"
#include "temp_directory.h"

namespace dos_test {

namespace fs = std::filesystem;

inline void write_host_file(const fs::path& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
}

inline std::string read_host_file(const fs::path& path) {
    return read_file(path.string());
}

struct found_entry {
    std::string name;
    uint8_t attr;
    uint32_t size;
    uint16_t time;
    uint16_t date;
};

// Every entry a search finds, in order; the error of the search's end.
inline std::vector<found_entry> find_all(const std::string& pattern, uint16_t attr,
                                         uint16_t* end_error = nullptr) {
    dos_find_record record{};
    void* old = dos_get_dta();
    dos_set_dta(&record);
    std::vector<found_entry> out;
    dos_result r = dos_find_first(pattern.c_str(), attr);
    while (!r.carry) {
        out.push_back({record.name, record.attr, record.size, record.time, record.date});
        r = dos_find_next();
    }
    if (end_error) *end_error = r.ax;
    dos_set_dta(old);
    return out;
}

inline std::vector<std::string> names_of(const std::vector<found_entry>& entries) {
    std::vector<std::string> names;
    for (const found_entry& e : entries)
        names.push_back(e.name);
    return names;
}

class sandbox : public ::testing::Test {
protected:
    fs::path root;

    void SetUp() override {
        saved_cwd = fs::current_path();
        for (const char* name : {"TORV_DRIVES", "TORV_CODEPAGE", "LC_ALL", "LC_CTYPE", "LANG", "COMSPEC"}) {
            const char* value = std::getenv(name);
            saved_env[name] = value ? std::optional<std::string>(value) : std::nullopt;
        }
        unsetenv("TORV_CODEPAGE");
        setenv("LC_ALL", "C", 1);
        root = make_temp_directory("torv_dos");
        ASSERT_FALSE(root.empty());
    }

    void TearDown() override {
        host::dos::faults::reset();
        host::dos_set_console_hooks({});
        for (const fs::path& mount_point : mounts)
            umount2(mount_point.c_str(), MNT_DETACH);
        fs::current_path(saved_cwd);
        for (const auto& [name, value] : saved_env) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        std::error_code ignored;
        for (const auto& entry : fs::recursive_directory_iterator(root, ignored))
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(root, ignored);
    }

    // A directory of the sandbox (made with its parents).
    fs::path dir(const std::string& name) {
        fs::path p = root / name;
        fs::create_directories(p);
        return p;
    }

    // dos_start with a map whose directories are named relative to the
    // sandbox: "C=c;D=d,readonly" maps C: to root/c and D: to root/d, and
    // makes both.
    void start(const std::string& map) {
        std::string error;
        ASSERT_TRUE(host::dos_start(map_text(map, true).c_str(), error)) << error;
    }

    // The map with each relative directory made absolute inside the sandbox.
    std::string map_text(const std::string& map, bool make_directories) {
        std::string text;
        std::size_t at = 0;
        bool first = true;
        while (at <= map.size()) {
            std::size_t end = map.find(';', at);
            std::string item = map.substr(at, end == std::string::npos ? std::string::npos : end - at);
            if (item.size() > 2 && item[1] == '=' && item[2] != '/') {
                std::size_t comma = item.find(',');
                std::string dir_name =
                    item.substr(2, comma == std::string::npos ? std::string::npos : comma - 2);
                if (make_directories) fs::create_directories(root / dir_name);
                item = item.substr(0, 2) + (root / dir_name).string() +
                       (comma == std::string::npos ? "" : item.substr(comma));
            }
            if (!first) text += ';';
            first = false;
            text += item;
            if (end == std::string::npos) break;
            at = end + 1;
        }
        return text;
    }

    // A small tmpfs of its own (root only); false when it cannot be had.
    bool mount_tmpfs(const fs::path& where, const char* options) {
        if (geteuid() != 0) return false;
        fs::create_directories(where);
        if (mount("tmpfs", where.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options) != 0) return false;
        mounts.push_back(where);
        return true;
    }
    bool remount_read_only(const fs::path& where, const char* options) {
        return mount(nullptr, where.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
                     options) == 0;
    }

private:
    fs::path saved_cwd;
    std::map<std::string, std::optional<std::string>> saved_env;
    std::vector<fs::path> mounts;
};

// Handlers of interrupt 24h for tests: they record what DOS passed and
// answer as told.
struct critical_call {
    uint16_t ax;
    uint16_t di;
};
inline std::vector<critical_call> critical_calls;
inline uint8_t critical_answer = 3;  // fail

inline void recording_handler(interrupt_frame& frame) {
    critical_calls.push_back({frame.ax, frame.di});
    frame.ax = static_cast<uint16_t>((frame.ax & 0xFF00) | critical_answer);
}

// Installs recording_handler for the life of the object.
class critical_guard {
public:
    explicit critical_guard(uint8_t answer) : saved(dos_get_vector(0x24)) {
        critical_calls.clear();
        critical_answer = answer;
        dos_set_vector(0x24, recording_handler);
    }
    ~critical_guard() { dos_set_vector(0x24, saved); }

private:
    dos_vector saved;
};

// Whether the mount table changed since this was made. A change anywhere
// on the machine (a remount and its undoing too, which leave the table's
// text as it was) makes the host look at everything anew, which a count
// of its calls would take for a fault: a counted stretch is tried again.
class mount_table_watch {
public:
    mount_table_watch() : fd(::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC)) {}
    ~mount_table_watch() {
        if (fd >= 0) ::close(fd);
    }
    mount_table_watch(const mount_table_watch&) = delete;
    mount_table_watch& operator=(const mount_table_watch&) = delete;

    bool changed() const {
        if (fd < 0) return true;
        pollfd p{fd, POLLPRI, 0};
        return ::poll(&p, 1, 0) != 0;
    }

private:
    int fd;
};

// Counting the host's calls from here on (faults::uses): an action that
// never comes.
inline void count_host_calls() {
    host::dos::faults::before_use(host::dos::host_call::rmdir, 1000000, nullptr);
}

constexpr uint8_t answer_ignore = 0;
constexpr uint8_t answer_retry = 1;
constexpr uint8_t answer_abort = 2;
constexpr uint8_t answer_fail = 3;

}  // namespace dos_test

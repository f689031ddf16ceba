// Entries described many at a time, side by side, must be described as one
// by one: files with and without stored attributes, directories, links
// inside and outside the drive, dangling links, names gone since the
// listing; and a search over a big directory finds what a search one entry
// at a time finds, a later search what the host holds by then.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "dos_fixture.h"
#include "platform/host/dos/services/batch_description.h"
#include "platform/host/dos/services/file_attributes.h"

namespace {

using namespace dos_test;
using host::dos::entry_reading;
using host::dos::file_info;

// Every kind of entry a directory can hold, copies of each, so that a batch
// of them is big enough for several threads.
constexpr int copies = 70;

class batch_description : public sandbox {
protected:
    void SetUp() override {
        sandbox::SetUp();
        c = dir("c");
        outside = dir("outside");
        write_host_file(outside / "far.txt", "far away");
        // Names that are 8.3 names already, so that each kind is known by
        // its first letter in what a search finds.
        for (int i = 0; i < copies; ++i) {
            const std::string n = std::to_string(i);
            write_host_file(c / ("p" + n + ".txt"), std::string(static_cast<std::size_t>(i), 'p'));
            write_host_file(c / ("s" + n + ".sys"), "s");
            stored_here = setxattr((c / ("s" + n + ".sys")).c_str(), "user.DOSATTRIB", "0x26", 4, 0) == 0;
            write_host_file(c / ("r" + n + ".txt"), "r");
            fs::permissions(c / ("r" + n + ".txt"), fs::perms::owner_write, fs::perm_options::remove);
            write_host_file(c / (".h" + n), "h");
            fs::create_directories(c / ("d" + n));
            fs::create_symlink("p" + n + ".txt", c / ("l" + n));
            fs::create_symlink("d" + n, c / ("k" + n));
            fs::create_symlink(outside / "far.txt", c / ("o" + n));
            fs::create_symlink("nowhere" + n, c / ("x" + n));
            write_host_file(c / ("g" + n + ".txt"), "g");
        }
        for (const auto& entry : fs::directory_iterator(c))
            names.push_back(entry.path().filename().string());
        // Gone after the names were taken, before the description.
        for (int i = 0; i < copies; ++i)
            fs::remove(c / ("g" + std::to_string(i) + ".txt"));
        dir_fd = open(c.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(dir_fd, 0);
    }

    void TearDown() override {
        if (dir_fd >= 0) close(dir_fd);
        sandbox::TearDown();
    }

    static void expect_same(const file_info& a, const file_info& b, const std::string& name) {
        EXPECT_EQ(a.is_link, b.is_link) << name;
        if (a.is_link) return;  // nothing else is read of a link
        EXPECT_EQ(a.is_directory, b.is_directory) << name;
        EXPECT_EQ(a.is_regular, b.is_regular) << name;
        EXPECT_EQ(a.size, b.size) << name;
        EXPECT_EQ(a.mtime, b.mtime) << name;
        EXPECT_EQ(a.mode, b.mode) << name;
        EXPECT_EQ(static_cast<int>(a.attr), static_cast<int>(b.attr)) << name;
        EXPECT_EQ(a.stored, b.stored) << name;
    }

    fs::path c, outside;
    std::vector<std::string> names;
    int dir_fd = -1;
    bool stored_here = false;
};

TEST_F(batch_description, describes_every_kind_of_entry_as_one_by_one) {
    start("C=c");
    std::vector<std::string_view> views(names.begin(), names.end());
    std::vector<entry_reading> together(views.size());
    host::dos::describe_entries(dir_fd, views.data(), views.size(), together.data());
    if (std::thread::hardware_concurrency() > 1) {
        EXPECT_GT(host::dos::description_threads(views.size()), 1u);
    }

    int links = 0, gone = 0, stored = 0;
    for (std::size_t i = 0; i < views.size(); ++i) {
        file_info alone{};
        int error = 0;
        bool found = host::dos::read_file_info_at(dir_fd, c.string(), views[i], alone, error);
        ASSERT_EQ(together[i].found, found) << names[i];
        if (!found) {
            EXPECT_EQ(together[i].error, error) << names[i];
            EXPECT_EQ(error, ENOENT) << names[i];
            ++gone;
            continue;
        }
        expect_same(together[i].info, alone, names[i]);
        links += alone.is_link;
        stored += alone.stored;
    }
    EXPECT_EQ(gone, copies);
    EXPECT_EQ(links, 4 * copies);
    if (stored_here) {
        EXPECT_EQ(stored, copies);
    }
    // And what they show is what each kind shows.
    auto kind = [&](std::size_t i, const char* prefix) { return names[i].rfind(prefix, 0) == 0; };
    for (std::size_t i = 0; i < views.size(); ++i) {
        const file_info& info = together[i].info;
        if (kind(i, "s") && stored_here) {
            EXPECT_EQ(info.attr & 0x27, 0x26) << names[i];
        } else if (kind(i, "r")) {
            EXPECT_EQ(info.attr & 0x01, 0x01) << names[i];
        } else if (kind(i, ".h")) {
            EXPECT_EQ(info.attr & 0x02, 0x02) << names[i];
        } else if (kind(i, "d")) {
            EXPECT_TRUE(info.is_directory) << names[i];
        }
    }
}

// A batch described side by side keeps a number of its own for the
// directory: the caller may close its own meanwhile, and the number go to
// another directory, whose names are not these.
TEST_F(batch_description, side_by_side_it_outlives_the_callers_descriptor) {
    start("C=c");
    std::vector<std::string_view> views(names.begin(), names.end());
    host::dos::description_batch batch(dir_fd, views.size(), [&](std::size_t i) { return views[i]; });
    if (!batch.side_by_side()) GTEST_SKIP() << "not described side by side on this machine";
    // The caller's number now stands for another directory.
    const int other = open(outside.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(dup2(other, dir_fd), dir_fd);
    close(other);
    const int c_fd = open(c.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(c_fd, 0);
    for (std::size_t i = 0; i < views.size(); ++i) {
        const entry_reading reading = batch.reading(i);
        file_info alone{};
        int error = 0;
        const bool found = host::dos::read_file_info_at(c_fd, c.string(), views[i], alone, error);
        ASSERT_EQ(reading.found, found) << names[i];
        if (found) expect_same(reading.info, alone, names[i]);
    }
    batch.send_helpers_away();
    close(c_fd);
}

// A test's planned faults count every call in order: the batch then makes
// its calls on the caller's thread, one after another, and a failure
// reaches the one entry it hit.
TEST_F(batch_description, with_faults_planned_the_calls_come_in_order) {
    start("C=c");
    std::vector<std::string_view> views(names.begin(), names.end());
    std::vector<entry_reading> together(views.size());
    host::dos::faults::fail(host::dos::host_call::fstatat, EIO, 5);
    EXPECT_EQ(host::dos::description_threads(views.size()), 1u);
    host::dos::describe_entries(dir_fd, views.data(), views.size(), together.data());
    EXPECT_EQ(host::dos::faults::uses(host::dos::host_call::fstatat), views.size());
    EXPECT_FALSE(together[4].found);
    EXPECT_EQ(together[4].error, EIO);
    for (std::size_t i = 0; i < views.size(); ++i) {
        if (i != 4 && names[i][0] != 'g') {
            EXPECT_TRUE(together[i].found) << names[i];
        }
    }
}

struct found_list {
    std::vector<found_entry> entries;
    uint16_t end_error = 0;
};

found_list search(const std::string& pattern, uint16_t attr) {
    found_list out;
    out.entries = find_all(pattern, attr, &out.end_error);
    return out;
}

void expect_same_finds(const found_list& a, const found_list& b) {
    ASSERT_EQ(a.entries.size(), b.entries.size());
    EXPECT_EQ(a.end_error, b.end_error);
    for (std::size_t i = 0; i < a.entries.size(); ++i) {
        EXPECT_EQ(a.entries[i].name, b.entries[i].name) << i;
        EXPECT_EQ(a.entries[i].attr, b.entries[i].attr) << a.entries[i].name;
        EXPECT_EQ(a.entries[i].size, b.entries[i].size) << a.entries[i].name;
        EXPECT_EQ(a.entries[i].time, b.entries[i].time) << a.entries[i].name;
        EXPECT_EQ(a.entries[i].date, b.entries[i].date) << a.entries[i].name;
    }
}

// A search over the big directory has the entries ahead described
// together; with a fault planned (one that never comes: the descriptions
// kept so far are forgotten, and every call is counted in order) it
// describes each entry as it comes to it. Both find the same.
TEST_F(batch_description, a_search_finds_what_one_entry_at_a_time_finds) {
    for (const auto& [pattern, attr] : std::vector<std::pair<std::string, uint16_t>>{{"C:\\*.*", 0xFF},
                                                                                     {"C:\\*.*", 0},
                                                                                     {"C:\\*.TXT", 0x10},
                                                                                     {"C:\\S*.*", 0x06},
                                                                                     {"C:\\?1*.*", 0x16}}) {
        SCOPED_TRACE(pattern + " " + std::to_string(attr));
        start("C=c");
        found_list together = search(pattern, attr);
        host::dos::faults::fail(host::dos::host_call::rename, EIO, 1000000);
        found_list alone = search(pattern, attr);
        host::dos::faults::reset();
        expect_same_finds(together, alone);
        EXPECT_FALSE(together.entries.empty());
    }
    // Links inside the drive count as what they lead to; those that leave
    // it and dangling ones are no entries.
    found_list all = search("C:\\*.*", 0x16);
    int in_links = 0;
    for (const found_entry& e : all.entries) {
        EXPECT_NE(e.name[0], 'O') << e.name;
        EXPECT_NE(e.name[0], 'X') << e.name;
        EXPECT_NE(e.name[0], 'G') << e.name;
        in_links += e.name[0] == 'L' || e.name[0] == 'K';
        if (e.name[0] == 'K') {
            EXPECT_EQ(e.attr & 0x10, 0x10) << e.name;
        }
    }
    EXPECT_EQ(in_links, 2 * copies);
}

// What was described ahead for one search is never handed to the next:
// a change on the host after a search began shows in a search begun after
// it, however soon.
TEST_F(batch_description, a_later_search_sees_a_change_made_after_the_last) {
    start("C=c");
    const std::string path = (c / "p7.txt").string();
    dos_find_record abandoned{};
    for (std::size_t size : {100u, 3u, 5000u}) {
        // A search that stops after its first entry, as a lookup does.
        dos_set_dta(&abandoned);
        ASSERT_FALSE(dos_find_first("C:\\P*.TXT", 0).carry);
        write_host_file(path, std::string(size, 'x'));
        found_list found = search("C:\\P*.TXT", 0);
        bool seen = false;
        for (const found_entry& e : found.entries) {
            if (e.name != "P7.TXT") continue;
            EXPECT_EQ(e.size, size);
            seen = true;
        }
        EXPECT_TRUE(seen);
    }
}

// Files ahead of a search grow meanwhile: the search shows them as they
// are now. Where the directory's watch vouches for it, the events naming
// them say so at once; on a drive that no watch vouches for (remote), a
// description made ahead is handed out only a short while, and a search
// resumed a second later describes the entries ahead anew.
TEST_F(batch_description, entries_changed_ahead_of_a_search_show_as_they_are_now) {
    struct change_case {
        const char* flags;
        int64_t clock_moves;
    };
    for (const change_case& one : {change_case{"", 0}, change_case{",remote", 1}}) {
        SCOPED_TRACE(one.flags);
        start(std::string("C=c") + one.flags);
        for (int i = 0; i < copies; ++i)
            write_host_file(c / ("p" + std::to_string(i) + ".txt"), "p");
        dos_find_record record{};
        dos_set_dta(&record);
        ASSERT_FALSE(dos_find_first("C:\\P*.TXT", 0).carry);
        ASSERT_EQ(record.name[0], 'P');
        for (int i = 0; i < copies; ++i)
            write_host_file(c / ("p" + std::to_string(i) + ".txt"), std::string(1000, 'g'));
        if (one.clock_moves != 0) host::dos::faults::move_clock(one.clock_moves);
        int after = 0;
        while (!dos_find_next().carry) {
            const uint32_t size = record.size;
            EXPECT_EQ(size, 1000u) << record.name;
            ++after;
        }
        EXPECT_EQ(after, copies - 1);
        host::dos::faults::reset();
    }
}

}  // namespace

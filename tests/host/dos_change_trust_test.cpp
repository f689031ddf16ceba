// What the host trusts while the kernel's change events vouch for it, and
// where it looks again instead: after the queue overflowed (its events
// dropped), with the watch limit reached, on a remote drive. And that its
// own creates, coming back as events, do not make it read a big directory
// again.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "dos_fixture.h"
#include "platform/host/dos/linux/dos_time.h"
#include "platform/host/dos/linux/fault_seams.h"

namespace {

using namespace dos_test;
namespace faults = host::dos::faults;
using host::dos::host_call;

constexpr uint16_t with_directories = 0x10;

class dos_change_trust : public sandbox {
protected:
    void SetUp() override {
        sandbox::SetUp();
        c = dir("c");
        write_host_file(c / "a.txt", "a");
        write_host_file(c / "b.txt", "b");
        fs::create_directories(c / "sub");
        write_host_file(c / "sub" / "inner.txt", "i");
    }

    // A search that takes in a change of the mount table from before.
    static void settle(const char* pattern) { (void)find_all(pattern, 0); }
    static constexpr int steady_tries = 5;

    static std::vector<std::string> sorted(const std::string& pattern) {
        std::vector<std::string> names;
        for (const std::string& name : names_of(find_all(pattern, with_directories)))
            if (name != "." && name != "..") names.push_back(name);
        std::sort(names.begin(), names.end());
        return names;
    }

    static std::string upcase(std::string name) {
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char ch) { return std::toupper(ch); });
        return name;
    }

    // Whether the DOS path opens for reading.
    static bool opens(const char* path) {
        dos_result r = dos_open(path, 0);
        return !r.carry && !dos_close(r.ax).carry;
    }

    // Another program's changes, all within one tick of the clock: a new
    // file, one deleted, and the subdirectory replaced by another.
    void change_behind_the_host() {
        write_host_file(c / "new.txt", "n");
        fs::remove(c / "a.txt");
        fs::rename(c / "sub", c / "old");
        fs::create_directories(c / "sub");
        write_host_file(c / "sub" / "other.txt", "o");
    }

    // What the host must show after change_behind_the_host.
    void expect_the_changes_seen() {
        EXPECT_EQ(sorted("C:\\*.*"), (std::vector<std::string>{"B.TXT", "NEW.TXT", "OLD", "SUB"}));
        EXPECT_EQ(sorted("C:\\SUB\\*.*"), std::vector<std::string>{"OTHER.TXT"});
        EXPECT_TRUE(opens("C:\\NEW.TXT"));
        EXPECT_FALSE(opens("C:\\A.TXT"));
        EXPECT_TRUE(opens("C:\\SUB\\OTHER.TXT"));
        EXPECT_FALSE(opens("C:\\SUB\\INNER.TXT"));
        EXPECT_TRUE(opens("C:\\OLD\\INNER.TXT"));
    }

    // Every listing and path the changes touch, trusted beforehand.
    void know_the_drive() {
        ASSERT_EQ(sorted("C:\\*.*"), (std::vector<std::string>{"A.TXT", "B.TXT", "SUB"}));
        ASSERT_EQ(sorted("C:\\SUB\\*.*"), std::vector<std::string>{"INNER.TXT"});
        ASSERT_TRUE(opens("C:\\SUB\\INNER.TXT"));
        ASSERT_TRUE(opens("C:\\A.TXT"));
    }

    fs::path c;
};

TEST_F(dos_change_trust, after_an_overflow_everything_is_looked_at_anew) {
    start("C=c");
    know_the_drive();
    change_behind_the_host();
    // The queue overflows: the events of those changes are lost.
    faults::overflow_queue();
    expect_the_changes_seen();

    // Looked at anew, the listing is trusted again: a later change comes
    // as an event, and the directory is not read for it.
    for (int attempt = 0; attempt < steady_tries; ++attempt) {
        mount_table_watch mounts;
        settle("C:\\*.*");
        unsigned reads = faults::uses(host_call::opendir);
        std::string later = "later" + std::to_string(attempt) + ".txt";
        write_host_file(c / later, "l");
        std::vector<std::string> names = sorted("C:\\*.*");
        EXPECT_NE(std::find(names.begin(), names.end(), upcase(later)), names.end());
        if (mounts.changed()) continue;
        EXPECT_EQ(faults::uses(host_call::opendir), reads) << "read again though its watch holds";
        return;
    }
    GTEST_SKIP() << "the mount table kept changing: the reads could not be counted";
}

TEST_F(dos_change_trust, with_the_watch_limit_reached_changes_are_seen_by_looking_again) {
    faults::fail(host_call::inotify_add_watch, ENOSPC, 1, faults::every_use);
    start("C=c");
    know_the_drive();
    EXPECT_GT(faults::uses(host_call::inotify_add_watch), 0u) << "no watch was asked for";
    change_behind_the_host();
    expect_the_changes_seen();
}

TEST_F(dos_change_trust, a_remote_drive_is_not_watched_and_its_changes_are_seen) {
    count_host_calls();
    start("C=c,remote");
    know_the_drive();
    change_behind_the_host();
    expect_the_changes_seen();
    EXPECT_EQ(faults::uses(host_call::inotify_add_watch), 0u);
}

TEST_F(dos_change_trust, own_creates_do_not_make_a_big_directory_be_read_again) {
    constexpr int existing = 3000, created = 100;
    fs::path big = dir("c/big");
    for (int i = 0; i < existing; ++i)
        write_host_file(big / ("f" + std::to_string(i) + ".txt"), "");
    start("C=c");
    ASSERT_EQ(find_all("C:\\BIG\\*.*", 0).size(), static_cast<std::size_t>(existing));

    for (int attempt = 0; attempt < steady_tries; ++attempt) {
        mount_table_watch mounts;
        settle("C:\\BIG\\NONE.X");
        faults::reset();
        count_host_calls();
        for (int i = 0; i < created; ++i) {
            std::string path = "C:\\BIG\\N" + std::to_string(attempt) + "_" + std::to_string(i) + ".TXT";
            dos_result r = dos_create(path.c_str(), 0);
            ASSERT_FALSE(r.carry) << path;
            uint16_t handle = r.ax;
            ASSERT_FALSE(dos_write(handle, "x", 1).carry);
            ASSERT_FALSE(dos_close(handle).carry);
        }
        std::vector<found_entry> after = find_all("C:\\BIG\\*.*", 0);
        EXPECT_EQ(after.size(), static_cast<std::size_t>(existing + created * (attempt + 1)));
        EXPECT_EQ(std::count_if(after.begin(), after.end(), [](const found_entry& e) { return e.size == 1; }),
                  created * (attempt + 1));
        if (mounts.changed()) continue;
        EXPECT_EQ(faults::uses(host_call::opendir), 0u);
        EXPECT_EQ(faults::uses(host_call::readdir), 0u);
        return;
    }
    GTEST_SKIP() << "the mount table kept changing: the reads could not be counted";
}

TEST_F(dos_change_trust, a_second_search_describes_nothing_again) {
    fs::path files = dir("c/files");
    for (int i = 0; i < 50; ++i)
        write_host_file(files / ("f" + std::to_string(i) + ".txt"), std::string(i, 'x'));
    start("C=c");
    std::vector<found_entry> first = find_all("C:\\FILES\\*.*", 0);
    ASSERT_EQ(first.size(), 50u);

    for (int attempt = 0; attempt < steady_tries; ++attempt) {
        mount_table_watch mounts;
        settle("C:\\FILES\\*.*");
        faults::reset();
        count_host_calls();
        std::vector<found_entry> second = find_all("C:\\FILES\\*.*", 0);
        ASSERT_EQ(second.size(), first.size());
        for (std::size_t i = 0; i < first.size(); ++i) {
            EXPECT_EQ(second[i].name, first[i].name);
            EXPECT_EQ(second[i].size, first[i].size) << first[i].name;
            EXPECT_EQ(second[i].attr, first[i].attr) << first[i].name;
        }
        if (mounts.changed()) continue;
        for (host_call call :
             {host_call::fstatat, host_call::lstat, host_call::getxattr, host_call::getxattrat})
            EXPECT_EQ(faults::uses(call), 0u) << "described again: call " << static_cast<int>(call);
        return;
    }
    GTEST_SKIP() << "the mount table kept changing: the looks could not be counted";
}

// A tree size's walk: the first pass over a directory (its
// subdirectories) has the helpers describe its entries ahead, and ends its
// search before it handed them all out; the second pass (its files) then
// takes them from what the watch vouches for. Another program's change in
// between is still seen.
class described_ahead : public dos_change_trust {
protected:
    static constexpr int files = 600;

    void SetUp() override {
        dos_change_trust::SetUp();
        if (std::thread::hardware_concurrency() < 2)
            GTEST_SKIP() << "one processor: nothing is described ahead";
        fs::path big = dir("c/big");
        for (int i = 0; i < files; ++i)
            write_host_file(big / ("f" + std::to_string(i) + ".txt"), std::string(i % 7, 'x'));
    }

    // A new run's first pass, its search left after its first entries: the
    // look ahead is made, the rest is never handed out. A while for the
    // helpers.
    void begin_first_pass(int attempt) {
        start("C=c");
        dos_find_record record{};
        void* old = dos_get_dta();
        dos_set_dta(&record);
        ASSERT_FALSE(dos_find_first("C:\\BIG\\*.*", with_directories | 0x06).carry);
        // "." and ".." come first; then a few of the files.
        for (int found = 0; found < 5; ++found)
            ASSERT_FALSE(dos_find_next().carry);
        dos_set_dta(old);
        std::this_thread::sleep_for(std::chrono::milliseconds(20 << attempt));
    }

    static const found_entry* named(const std::vector<found_entry>& found, const std::string& name) {
        for (const found_entry& e : found)
            if (e.name == name) return &e;
        return nullptr;
    }
};

TEST_F(described_ahead, the_second_pass_describes_nothing_again) {
    for (int attempt = 0; attempt < steady_tries; ++attempt) {
        mount_table_watch mounts;
        begin_first_pass(attempt);
        settle("C:\\*.*");  // a drain of the queue, another listing's search
        faults::reset();
        count_host_calls();
        std::vector<found_entry> second = find_all("C:\\BIG\\*.*", 0x06);
        ASSERT_EQ(second.size(), static_cast<std::size_t>(files));
        const found_entry* f12 = named(second, "F12.TXT");
        ASSERT_NE(f12, nullptr);
        EXPECT_EQ(f12->size, 5u);
        unsigned looks = 0;
        for (host_call call :
             {host_call::fstatat, host_call::lstat, host_call::getxattr, host_call::getxattrat})
            looks += faults::uses(call);
        faults::reset();
        if (mounts.changed()) continue;
        // A helper put aside by a busy machine may not have finished: the
        // next attempt gives it longer.
        if (looks != 0 && attempt + 1 < steady_tries) continue;
        EXPECT_EQ(looks, 0u) << "the second pass described entries again";
        return;
    }
    GTEST_SKIP() << "the mount table kept changing: the looks could not be counted";
}

TEST_F(described_ahead, another_programs_change_between_the_passes_is_seen) {
    const fs::path big = c / "big";
    begin_first_pass(0);
    write_host_file(big / "f5.txt", "rewritten");
    fs::permissions(big / "f6.txt", fs::perms::owner_write, fs::perm_options::remove);
    fs::remove(big / "f7.txt");
    write_host_file(big / "new.txt", "new");
    std::vector<found_entry> second = find_all("C:\\BIG\\*.*", 0x06);
    EXPECT_EQ(second.size(), static_cast<std::size_t>(files));
    const found_entry* f5 = named(second, "F5.TXT");
    const found_entry* f6 = named(second, "F6.TXT");
    const found_entry* added = named(second, "NEW.TXT");
    ASSERT_NE(f5, nullptr);
    ASSERT_NE(f6, nullptr);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(f5->size, 9u);
    EXPECT_EQ(f6->attr & 0x01, 0x01);
    EXPECT_EQ(added->size, 3u);
    EXPECT_EQ(named(second, "F7.TXT"), nullptr);
}

// Each change made by another program after the host described the entry,
// and what a search must then show of A.TXT.
struct description_change {
    const char* what;
    void (*change)(const fs::path& c);
    uint32_t size;
    uint8_t attr;
};

const description_change description_changes[] = {
    {"rewritten longer", [](const fs::path& c) { write_host_file(c / "a.txt", "longer"); }, 6, 0x20},
    {"made read-only",
     [](const fs::path& c) {
         fs::permissions(c / "a.txt", fs::perms::owner_write, fs::perm_options::remove);
     },
     1, 0x21},
    {"given stored attributes",
     [](const fs::path& c) { setxattr((c / "a.txt").c_str(), "user.DOSATTRIB", "0x22", 4, 0); }, 1, 0x22},
    {"written through a second link elsewhere",
     [](const fs::path& c) { write_host_file(c / "sub" / "other-name", "through the other name"); }, 22,
     0x20},
    {"replaced by a link to a longer file",
     [](const fs::path& c) {
         fs::remove(c / "a.txt");
         fs::create_symlink("b-long.txt", c / "a.txt");
     },
     9, 0x20},
};

TEST_F(dos_change_trust, a_kept_description_gives_way_to_another_programs_change) {
    bool has_xattr = setxattr((c / "b.txt").c_str(), "user.probe", "1", 1, 0) == 0;
    for (const description_change& d : description_changes) {
        SCOPED_TRACE(d.what);
        if (std::string(d.what) == "given stored attributes" && !has_xattr) continue;
        write_host_file(c / "a.txt", "a");
        fs::permissions(c / "a.txt", fs::perms::owner_write, fs::perm_options::add);
        removexattr((c / "a.txt").c_str(), "user.DOSATTRIB");
        fs::remove(c / "sub" / "other-name");
        fs::create_hard_link(c / "a.txt", c / "sub" / "other-name");
        write_host_file(c / "b-long.txt", "123456789");
        start("C=c");
        ASSERT_EQ(find_all("C:\\A.TXT", 0x07).size(), 1u);
        ASSERT_EQ(find_all("C:\\A.TXT", 0x07).size(), 1u);  // described from what was kept
        if (std::string(d.what) != "written through a second link elsewhere")
            fs::remove(c / "sub" / "other-name");
        ASSERT_EQ(find_all("C:\\A.TXT", 0x07).size(), 1u);
        d.change(c);
        std::vector<found_entry> now = find_all("C:\\A.TXT", 0x07);
        ASSERT_EQ(now.size(), 1u);
        EXPECT_EQ(now[0].size, d.size);
        EXPECT_EQ(now[0].attr, d.attr);
        fs::remove(c / "a.txt");
    }
}

}  // namespace

namespace {

// Another program's change of a directory after the host read it, and
// what "." and the ".." of a directory in it must then show: the
// directory's time as it is now.
struct directory_change {
    const char* what;
    void (*change)(const fs::path& sub);
};

void set_mtime(const fs::path& path, time_t when) {
    const timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

const directory_change directory_changes[] = {
    {"a file made in it", [](const fs::path& sub) { write_host_file(sub / "made.txt", "m"); }},
    {"a file deleted from it", [](const fs::path& sub) { fs::remove(sub / "inner.txt"); }},
    {"a file renamed in it", [](const fs::path& sub) { fs::rename(sub / "inner.txt", sub / "renamed.txt"); }},
    {"a directory made in it", [](const fs::path& sub) { fs::create_directories(sub / "deeper"); }},
    {"its time set", [](const fs::path& sub) { set_mtime(sub, 1023000000); }},
};

const found_entry* entry_named(const std::vector<found_entry>& found, const std::string& name) {
    for (const found_entry& e : found)
        if (e.name == name) return &e;
    return nullptr;
}

// "." of SUB, and ".." of a directory in it, show SUB's time.
struct time_of_sub {
    const char* search;
    const char* entry;
};

TEST_F(dos_change_trust, dot_and_dot_dot_show_their_directorys_time_as_it_is_now) {
    const fs::path sub = c / "sub";
    for (const time_of_sub& shown :
         {time_of_sub{"C:\\SUB\\*.*", "."}, time_of_sub{"C:\\SUB\\LOW\\*.*", ".."}}) {
        for (const directory_change& d : directory_changes) {
            SCOPED_TRACE(std::string(shown.entry) + ": " + d.what);
            fs::remove_all(sub);
            fs::create_directories(sub / "low");
            write_host_file(sub / "inner.txt", "i");
            set_mtime(sub, 978350400);  // early in 2001
            start("C=c");
            std::vector<found_entry> before = find_all(shown.search, with_directories);
            const found_entry* entry = entry_named(before, shown.entry);
            ASSERT_NE(entry, nullptr);
            uint16_t time, date;
            host::dos::pack_dos_time(978350400, time, date);
            ASSERT_EQ(entry->date, date);
            d.change(sub);
            struct stat st;
            ASSERT_EQ(stat(sub.c_str(), &st), 0);
            host::dos::pack_dos_time(st.st_mtim.tv_sec, time, date);
            ASSERT_NE(date, entry->date);
            std::vector<found_entry> after = find_all(shown.search, with_directories);
            entry = entry_named(after, shown.entry);
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->date, date);
            EXPECT_EQ(entry->time, time);
        }
    }
}

}  // namespace

// Another program's change between two DOS calls is seen at the next call
// that depends on it: the listing, a search for one name, an open, the
// attributes, a change of directory and a walk of the tree as the program
// makes it all show the drive as it is now, never as the host last saw it.
// Each change is made after the host's clock has moved past the window in
// which a stamp may hide a change (so that what the host read it may
// trust): with the stamps as the change left them, within one tick of the
// stamps (every time put back after the change, so that only the change
// time can tell), and on a remote drive.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "dos_fixture.h"
#include "panel/find_file.h"
#include "panel/tree_walk.h"
#include "platform/host/dos/linux/fault_seams.h"
#include "stamp_times.h"

namespace {

using namespace dos_test;
namespace faults = host::dos::faults;

// What DOS must show of a path after the change: nothing there, a file
// with its content, or a directory; and the attributes.
struct shown {
    const char* dos_path;
    const char* content;  // nullptr: nothing there; directory_mark: a directory
    uint8_t attr;
    bool directory_gone = false;  // nothing there, not even the directory it was in
};
constexpr const char* directory_mark = "<dir>";
constexpr uint8_t file = dos_attr::archive;
constexpr uint8_t directory = dos_attr::directory;

shown absent(const char* path) {
    return {path, nullptr, 0};
}
shown gone_with_its_directory(const char* path) {
    return {path, nullptr, 0, true};
}

struct change_case {
    const char* what;
    std::function<void(const fs::path& c, const fs::path& outside)> change;
    std::vector<shown> after;
    bool stores = false;  // the change needs extended attributes
};

void set_times(const fs::path& path, const timespec& atime, const timespec& mtime) {
    timespec times[2] = {atime, mtime};
    utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

// A file rewritten under its name, its times put back as they were.
void rewrite_keeping_times(const fs::path& path, const std::string& content) {
    struct stat st;
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    write_host_file(path, content);
    set_times(path, st.st_atim, st.st_mtim);
}

// Bytes written through a shared map of the file: the kernel sends no
// change event for them, though the file's time moves.
void rewrite_mapped(const fs::path& path, const std::string& content) {
    int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0) << path;
    void* map = mmap(nullptr, content.size(), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    ASSERT_NE(map, MAP_FAILED) << path;
    std::memcpy(map, content.data(), content.size());
    munmap(map, content.size());
}

void store_attributes(const fs::path& path, const char* value) {
    ASSERT_EQ(setxattr(path.c_str(), "user.DOSATTRIB", value, std::strlen(value), 0), 0) << path;
}

// A link pointed elsewhere in one step, as a program that swaps links
// does it: a new link renamed over the old.
void relink(const fs::path& link, const fs::path& target) {
    fs::path fresh = link.string() + ".new";
    fs::create_directory_symlink(target, fresh);
    fs::rename(fresh, link);
}

fs::path dir_made(const fs::path& path) {
    fs::create_directories(path);
    return path;
}

// The drive C: before every change:
//   KEEP.TXT  DIR\ONE.TXT  DIR\TWO.TXT  DIR\SUB\S.TXT  DIR\EMPTY\  OTHER\X.TXT
//   LINK (a link to OTHER)
// and beside the drive a directory that no link may lead into.
const std::vector<change_case>& change_cases() {
    static const std::vector<change_case> cases = {
        {"a file created",
         [](const fs::path& c, const fs::path&) { write_host_file(c / "dir" / "new.txt", "new"); },
         {{"C:\\DIR\\NEW.TXT", "new", file}}},
        {"a file deleted",
         [](const fs::path& c, const fs::path&) { fs::remove(c / "dir" / "one.txt"); },
         {absent("C:\\DIR\\ONE.TXT"), {"C:\\DIR\\TWO.TXT", "two2", file}}},
        {"a file renamed in its directory",
         [](const fs::path& c, const fs::path&) {
             fs::rename(c / "dir" / "one.txt", c / "dir" / "moved.txt");
         },
         {absent("C:\\DIR\\ONE.TXT"), {"C:\\DIR\\MOVED.TXT", "one1", file}}},
        {"a file renamed into another directory",
         [](const fs::path& c, const fs::path&) {
             fs::rename(c / "dir" / "one.txt", c / "other" / "one.txt");
         },
         {absent("C:\\DIR\\ONE.TXT"), {"C:\\OTHER\\ONE.TXT", "one1", file}}},
        {"a file renamed over another of the same size",
         [](const fs::path& c, const fs::path&) { fs::rename(c / "dir" / "one.txt", c / "dir" / "two.txt"); },
         {absent("C:\\DIR\\ONE.TXT"), {"C:\\DIR\\TWO.TXT", "one1", file}}},
        {"a file rewritten at its size, its times put back",
         [](const fs::path& c, const fs::path&) { rewrite_keeping_times(c / "dir" / "one.txt", "ONE!"); },
         {{"C:\\DIR\\ONE.TXT", "ONE!", file}}},
        {"a file rewritten at another size",
         [](const fs::path& c, const fs::path&) { write_host_file(c / "dir" / "one.txt", "one, longer"); },
         {{"C:\\DIR\\ONE.TXT", "one, longer", file}}},
        {"a file rewritten through a shared memory map",
         [](const fs::path& c, const fs::path&) { rewrite_mapped(c / "dir" / "one.txt", "ONE!"); },
         {{"C:\\DIR\\ONE.TXT", "ONE!", file}}},
        {"a file made read-only",
         [](const fs::path& c, const fs::path&) { chmod((c / "dir" / "one.txt").c_str(), 0444); },
         {{"C:\\DIR\\ONE.TXT", "one1", file | dos_attr::read_only}}},
        {"a file's stored attributes changed",
         [](const fs::path& c, const fs::path&) { store_attributes(c / "dir" / "one.txt", "0x26"); },
         {{"C:\\DIR\\ONE.TXT", "one1", file | dos_attr::hidden | dos_attr::system}},
         true},
        {"a directory made",
         [](const fs::path& c, const fs::path&) { fs::create_directory(c / "dir" / "made"); },
         {{"C:\\DIR\\MADE", directory_mark, directory}}},
        {"a directory removed with its files",
         [](const fs::path& c, const fs::path&) { fs::remove_all(c / "dir" / "sub"); },
         {absent("C:\\DIR\\SUB"), gone_with_its_directory("C:\\DIR\\SUB\\S.TXT")}},
        {"a directory renamed in its directory",
         [](const fs::path& c, const fs::path&) { fs::rename(c / "dir" / "sub", c / "dir" / "moved"); },
         {absent("C:\\DIR\\SUB"),
          {"C:\\DIR\\MOVED", directory_mark, directory},
          {"C:\\DIR\\MOVED\\S.TXT", "s", file}}},
        {"a directory renamed into another directory",
         [](const fs::path& c, const fs::path&) { fs::rename(c / "dir" / "sub", c / "other" / "sub"); },
         {absent("C:\\DIR\\SUB"),
          {"C:\\OTHER\\SUB", directory_mark, directory},
          {"C:\\OTHER\\SUB\\S.TXT", "s", file}}},
        {"a directory renamed over an empty one",
         [](const fs::path& c, const fs::path&) { fs::rename(c / "dir" / "sub", c / "dir" / "empty"); },
         {absent("C:\\DIR\\SUB"),
          {"C:\\DIR\\EMPTY", directory_mark, directory},
          {"C:\\DIR\\EMPTY\\S.TXT", "s", file}}},
        {"a directory made read-only",
         [](const fs::path& c, const fs::path&) { chmod((c / "dir" / "sub").c_str(), 0555); },
         {{"C:\\DIR\\SUB", directory_mark, directory | dos_attr::read_only},
          {"C:\\DIR\\SUB\\S.TXT", "s", file}}},
        {"a directory's stored attributes changed",
         [](const fs::path& c, const fs::path&) { store_attributes(c / "dir" / "sub", "0x12"); },
         {{"C:\\DIR\\SUB", directory_mark, directory | dos_attr::hidden}},
         true},
        {"a directory replaced by another of its name",
         [](const fs::path& c, const fs::path&) {
             fs::remove_all(c / "dir" / "sub");
             write_host_file(dir_made(c / "dir" / "sub") / "s2.txt", "s2");
         },
         {{"C:\\DIR\\SUB", directory_mark, directory},
          absent("C:\\DIR\\SUB\\S.TXT"),
          {"C:\\DIR\\SUB\\S2.TXT", "s2", file}}},
        {"a directory replaced by a link inside the drive",
         [](const fs::path& c, const fs::path&) {
             fs::remove_all(c / "dir" / "sub");
             fs::create_directory_symlink("../other", c / "dir" / "sub");
         },
         {{"C:\\DIR\\SUB", directory_mark, directory},
          absent("C:\\DIR\\SUB\\S.TXT"),
          {"C:\\DIR\\SUB\\X.TXT", "x", file}}},
        {"a directory replaced by a link out of the drive",
         [](const fs::path& c, const fs::path& outside) {
             fs::remove_all(c / "dir" / "sub");
             fs::create_directory_symlink(outside, c / "dir" / "sub");
         },
         {absent("C:\\DIR\\SUB"), gone_with_its_directory("C:\\DIR\\SUB\\S.TXT"),
          gone_with_its_directory("C:\\DIR\\SUB\\SECRET.TXT")}},
        {"a file replaced by a link out of the drive",
         [](const fs::path& c, const fs::path& outside) {
             fs::remove(c / "dir" / "one.txt");
             fs::create_symlink(outside / "secret.txt", c / "dir" / "one.txt");
         },
         {absent("C:\\DIR\\ONE.TXT"), {"C:\\DIR\\TWO.TXT", "two2", file}}},
        {"a link inside the drive turned to lead out of it",
         [](const fs::path& c, const fs::path& outside) { relink(c / "link", outside); },
         {absent("C:\\LINK"), gone_with_its_directory("C:\\LINK\\X.TXT"),
          gone_with_its_directory("C:\\LINK\\SECRET.TXT")}},
        {"a link inside the drive turned to another directory of it",
         [](const fs::path& c, const fs::path&) { relink(c / "link", "dir/sub"); },
         {{"C:\\LINK", directory_mark, directory},
          absent("C:\\LINK\\X.TXT"),
          {"C:\\LINK\\S.TXT", "s", file}}},
        {"a directory on the way replaced by another of its name",
         [](const fs::path& c, const fs::path&) {
             fs::rename(c / "dir", c / "old");
             write_host_file(dir_made(c / "dir") / "one.txt", "new!");
         },
         {{"C:\\DIR\\ONE.TXT", "new!", file},
          absent("C:\\DIR\\TWO.TXT"),
          gone_with_its_directory("C:\\DIR\\SUB\\S.TXT"),
          {"C:\\OLD\\TWO.TXT", "two2", file}}},
        {"a directory on the way replaced by a link out of the drive",
         [](const fs::path& c, const fs::path& outside) {
             fs::rename(c / "dir", c / "old");
             fs::create_directory_symlink(outside, c / "dir");
         },
         {absent("C:\\DIR"), gone_with_its_directory("C:\\DIR\\ONE.TXT"),
          gone_with_its_directory("C:\\DIR\\SECRET.TXT")}},
        {"the drive's directory replaced by another",
         [](const fs::path& c, const fs::path&) {
             fs::rename(c, c.parent_path() / "c.old");
             write_host_file(dir_made(c) / "fresh.txt", "fresh");
         },
         {absent("C:\\KEEP.TXT"),
          {"C:\\FRESH.TXT", "fresh", file},
          absent("C:\\DIR"),
          gone_with_its_directory("C:\\DIR\\ONE.TXT")}},
    };
    return cases;
}

// The ways DOS is asked about the drive; each gives what it saw as text,
// one line an item.
std::string entry_line(const std::string& name, const found_entry& e) {
    return name + " attr=" + std::to_string(e.attr) + " size=" + std::to_string(e.size) +
           " time=" + std::to_string(e.time) + " date=" + std::to_string(e.date) + "\n";
}

std::string listing_of(const std::string& directory) {
    std::string text;
    for (const found_entry& e : find_all(directory + "\\*.*", dos_attr::any))
        text += entry_line(e.name, e);
    return text;
}

std::string exact_find(const std::string& path) {
    uint16_t end = 0;
    auto found = find_all(path, dos_attr::any, &end);
    if (found.empty()) return "none, error " + std::to_string(end);
    return found[0].name + " attr=" + std::to_string(found[0].attr) +
           " size=" + std::to_string(found[0].size);
}

std::string attributes_of(const std::string& path) {
    dos_result r = dos_get_attributes(path.c_str());
    return (r.carry ? "error " : "attr=") + std::to_string(r.ax);
}

std::string content_of(const std::string& path) {
    dos_result h = dos_open(path.c_str(), 0);
    if (h.carry) return "error " + std::to_string(h.ax);
    char buffer[256];
    dos_result n = dos_read(h.ax, buffer, sizeof buffer);
    (void)dos_close(h.ax);
    if (n.carry) return "read error " + std::to_string(n.ax);
    return "content=" + std::string(buffer, n.ax);
}

// Into the directory and a look around it by a relative search; back to
// the root afterwards.
std::string entered(const std::string& path) {
    dos_result r = dos_change_dir(path.c_str());
    if (r.carry) return "error " + std::to_string(r.ax);
    std::string text = "entered\n";
    for (const found_entry& e : find_all("*.*", 0))
        text += e.name + "\n";
    EXPECT_FALSE(dos_change_dir("C:\\").carry);
    return text;
}

// The walk the program makes for a tree's size or copy: each level with a
// record of its own, a subdirectory walked when it is met.
void walk(const std::string& directory, std::string& text) {
    dos_find_record r{};
    bool more = find_file((directory + "\\*.*").c_str(), r);
    while (more) {
        walk_entry kind = walk_entry_of(r);
        std::string path = directory + "\\" + r.name;
        if (kind != walk_entry::pass) text += entry_line(path, {r.name, r.attr, r.size, r.time, r.date});
        if (kind == walk_entry::subdirectory) walk(path, text);
        more = find_next_file(r);
    }
}

std::string tree_walk() {
    std::string text;
    walk("C:", text);
    return text;
}

// The lines of a text in order: a listing keeps the places its names were
// first given, a fresh one may list them in another order.
std::string sorted_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(text.substr(at, end + 1 - at));
    std::sort(lines.begin(), lines.end());
    std::string sorted;
    for (const std::string& line : lines)
        sorted += line;
    return sorted;
}

std::string parent_of(const std::string& dos_path) {
    return dos_path.substr(0, dos_path.rfind('\\'));
}

std::string name_of(const std::string& dos_path) {
    return dos_path.substr(dos_path.rfind('\\') + 1);
}

// What each way must see of one path, as its text gives it.
std::string expected_find(const shown& s) {
    if (s.content == nullptr) return "none, error ";
    std::size_t size = s.content == directory_mark ? 0 : std::strlen(s.content);
    return name_of(s.dos_path) + " attr=" + std::to_string(s.attr) + " size=" + std::to_string(size);
}

struct drive_mode {
    const char* what;
    const char* flags;
    bool same_tick;  // every time put back after the change
    bool own_first;  // the host's own change of the directories just before
    bool overflow;   // the news of the change lost in an overflow of the kernel's event queue
};
const drive_mode modes[] = {
    {"stamps settled", "", false, false, false},
    {"within one tick", "", true, false, false},
    {"within one tick of the host's own change", "", true, true, false},
    {"within one tick, the change events lost in an overflow", "", true, false, true},
    {"remote drive", ",remote", false, false, false},
    {"remote drive within one tick", ",remote", true, false, false},
};

// The host's own change in every directory a case changes: a file made
// and closed, which the host notes in its listings in place.
void own_change_in(const char* path) {
    dos_result h = dos_create(path, 0);
    ASSERT_FALSE(h.carry) << path;
    (void)dos_close(h.ax);
}
void own_change() {
    for (const char* path : {"C:\\DIR\\OWN.TXT", "C:\\DIR\\SUB\\OWN.TXT", "C:\\OTHER\\OWN.TXT"})
        own_change_in(path);
}

class changes_by_another_program : public sandbox {
protected:
    fs::path c, outside;

    // The drive as every case begins, modified an hour ago.
    void lay_out() {
        std::error_code ignored;
        for (const auto& entry : fs::recursive_directory_iterator(root, ignored))
            fs::permissions(entry.path(), fs::perms::owner_all,
                            fs::perm_options::add | fs::perm_options::nofollow, ignored);
        for (const char* made : {"c", "c.old", "outside"})
            fs::remove_all(root / made);
        c = dir("c");
        outside = dir("outside");
        write_host_file(outside / "secret.txt", "outside the drive");
        write_host_file(c / "keep.txt", "keep");
        write_host_file(dir("c/dir") / "one.txt", "one1");
        write_host_file(c / "dir" / "two.txt", "two2");
        write_host_file(dir("c/dir/sub") / "s.txt", "s");
        dir("c/dir/empty");
        write_host_file(dir("c/other") / "x.txt", "x");
        fs::create_directory_symlink("other", c / "link");
        timespec hour_ago{time(nullptr) - 3600, 0};
        for (const auto& [path, st] : times_below(root))
            set_times(path, hour_ago, hour_ago);
    }

    // Every way of looking, once, over every path a case names: what the
    // host keeps from these looks is what the change must not hide.
    void look_everywhere(const change_case& one) {
        (void)tree_walk();
        for (const shown& s : one.after) {
            (void)listing_of(parent_of(s.dos_path));
            (void)exact_find(s.dos_path);
            (void)attributes_of(s.dos_path);
            (void)content_of(s.dos_path);
            (void)entered(s.dos_path);
        }
    }

    // A fresh host on the drive as laid out (and made more of by more).
    // Its clock moved past the window within which a stamp may hide a
    // change: what the host reads now it may take as settled.
    void begin(const drive_mode& mode, void (*more)(const fs::path& c) = nullptr) {
        faults::reset();
        lay_out();
        if (more) more(c);
        start("C=c" + std::string(mode.flags));
        faults::move_clock(3);
    }

    // The case laid out, looked at, changed by another program; the host
    // then asked in one way only.
    void change_then(const change_case& one, const drive_mode& mode) {
        begin(mode);
        look_everywhere(one);
        if (mode.own_first) own_change();
        auto times = times_below(c);
        one.change(c, outside);
        if (mode.same_tick) put_times_back(times);
        if (mode.overflow) faults::overflow_queue();
    }

    // The body for every case in every mode; a case that needs extended
    // attributes where the file system has none is left out, and the test
    // says so by ending skipped.
    template <class Body>
    void for_each_case(Body body) {
        bool stores = setxattr(root.c_str(), "user.DOSATTRIB", "0x20", 4, 0) == 0;
        bool left_out = false;
        for (const drive_mode& mode : modes) {
            for (const change_case& one : change_cases()) {
                if (one.stores && !stores) {
                    left_out = true;
                    continue;
                }
                SCOPED_TRACE(std::string(one.what) + ", " + mode.what);
                body(one, mode);
            }
        }
        if (left_out)
            GTEST_SKIP() << "no extended attributes here: the changes of stored attributes left out";
    }

    // What a host that never looked at the drive before shows.
    template <class Look>
    std::string fresh_look(const drive_mode& mode, Look look) {
        start("C=c" + std::string(mode.flags));
        return look();
    }
};

TEST_F(changes_by_another_program, a_search_for_the_name_and_the_attributes_see_the_change) {
    for_each_case([&](const change_case& one, const drive_mode& mode) {
        for (const shown& s : one.after) {
            change_then(one, mode);
            std::string found = exact_find(s.dos_path);
            EXPECT_EQ(found.substr(0, expected_find(s).size()), expected_find(s)) << s.dos_path;
            change_then(one, mode);
            std::string attr = attributes_of(s.dos_path);
            if (s.content == nullptr)
                EXPECT_EQ(attr.substr(0, 6), "error ") << s.dos_path;
            else
                EXPECT_EQ(attr, "attr=" + std::to_string(s.attr)) << s.dos_path;
        }
    });
}

TEST_F(changes_by_another_program, an_open_reads_what_the_file_holds_now) {
    for_each_case([&](const change_case& one, const drive_mode& mode) {
        for (const shown& s : one.after) {
            if (s.content == directory_mark) continue;
            change_then(one, mode);
            std::string content = content_of(s.dos_path);
            if (s.content == nullptr)
                EXPECT_EQ(content, "error " + std::to_string(s.directory_gone ? dos_error::path_not_found
                                                                              : dos_error::file_not_found))
                    << s.dos_path;
            else
                EXPECT_EQ(content, std::string("content=") + s.content) << s.dos_path;
        }
    });
}

TEST_F(changes_by_another_program, a_change_of_directory_enters_what_is_there_now) {
    for_each_case([&](const change_case& one, const drive_mode& mode) {
        for (const shown& s : one.after) {
            change_then(one, mode);
            std::string now = entered(s.dos_path);
            if (s.content == directory_mark) {
                EXPECT_EQ(sorted_lines(now),
                          sorted_lines(fresh_look(mode, [&] { return entered(s.dos_path); })))
                    << s.dos_path;
                EXPECT_EQ(now.substr(0, 8), "entered\n") << s.dos_path;
            } else {
                EXPECT_EQ(now, "error " + std::to_string(dos_error::path_not_found)) << s.dos_path;
            }
        }
    });
}

// The listing of the directory a path lies in, and the walk of the whole
// drive: as a fresh look shows them, and with each path there or not as
// the change left it.
TEST_F(changes_by_another_program, the_listing_and_the_tree_walk_show_the_drive_as_it_is_now) {
    for_each_case([&](const change_case& one, const drive_mode& mode) {
        std::set<std::string> directories;
        for (const shown& s : one.after)
            directories.insert(parent_of(s.dos_path));
        for (const std::string& directory : directories) {
            change_then(one, mode);
            std::string listed = listing_of(directory);
            EXPECT_EQ(sorted_lines(listed),
                      sorted_lines(fresh_look(mode, [&] { return listing_of(directory); })))
                << directory;
            for (const shown& s : one.after) {
                if (parent_of(s.dos_path) != directory) continue;
                std::string line = name_of(s.dos_path) + " attr=";
                bool listed_there = listed.find(line) == 0 || listed.find("\n" + line) != std::string::npos;
                EXPECT_EQ(listed_there, s.content != nullptr) << s.dos_path << "\n" << listed;
            }
        }
        change_then(one, mode);
        std::string walked = tree_walk();
        EXPECT_EQ(sorted_lines(walked), sorted_lines(fresh_look(mode, tree_walk)));
        for (const shown& s : one.after) {
            bool walked_there = walked.find(std::string(s.dos_path) + " attr=") != std::string::npos;
            EXPECT_EQ(walked_there, s.content != nullptr) << s.dos_path << "\n" << walked;
        }
    });
}

// A search left open across another program's changes goes on from where
// it was: every name that stayed comes exactly once over the whole search,
// a name deleted or renamed away before the search reached it does not
// come, and what it returns after the change is described as it is now.
// Another search of the same directory in between (which reads it again)
// changes none of that.
TEST_F(changes_by_another_program, a_search_left_open_goes_on_without_skipping_or_repeating_a_name) {
    for (const drive_mode& mode : modes) {
        for (bool searched_between : {false, true}) {
            SCOPED_TRACE(std::string(mode.what) + (searched_between ? ", searched again between" : ""));
            begin(mode, [](const fs::path& c) {
                fs::create_directory(c / "many");
                for (int i = 0; i < 12; ++i)
                    write_host_file(c / "many" / ("f" + std::to_string(10 + i)), "x");
            });
            const std::vector<std::string> all = names_of(find_all("C:\\MANY\\*.*", 0));
            ASSERT_EQ(all.size(), 12u);

            dos_find_record open_search{};
            std::vector<std::string> returned;
            ASSERT_TRUE(find_file("C:\\MANY\\*.*", open_search, 0));
            returned.push_back(open_search.name);
            for (int i = 0; i < 3; ++i) {
                ASSERT_TRUE(find_next_file(open_search));
                returned.push_back(open_search.name);
            }
            ASSERT_EQ(returned, std::vector<std::string>(all.begin(), all.begin() + 4));

            // Names as the host has them: lower case of the DOS names.
            auto host = [&](const std::string& name) {
                std::string lower = name;
                for (char& ch : lower)
                    ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
                return c / "many" / lower;
            };
            if (mode.own_first) own_change_in("C:\\MANY\\OWN.TXT");
            auto times = times_below(c);
            fs::remove(host(all[1]));  // returned already
            fs::remove(host(all[5]));
            fs::rename(host(all[6]), c / "many" / "renamed");
            write_host_file(host(all[7]), "longer now");
            chmod(host(all[8]).c_str(), 0444);
            write_host_file(c / "many" / "new", "n");
            if (mode.same_tick) put_times_back(times);
            if (mode.overflow) faults::overflow_queue();
            if (searched_between) (void)find_all("C:\\MANY\\*.*", 0);

            std::map<std::string, dos_find_record> after;
            while (find_next_file(open_search)) {
                returned.push_back(open_search.name);
                after[open_search.name] = open_search;
            }
            std::multiset<std::string> counted(returned.begin(), returned.end());
            for (const std::string& name : all) {
                bool stayed = name != all[5] && name != all[6];
                EXPECT_EQ(counted.count(name), stayed ? 1u : 0u) << name;
            }
            for (const char* fresh : {"RENAMED", "NEW", "OWN.TXT"})
                EXPECT_LE(counted.count(fresh), 1u) << fresh;
            ASSERT_TRUE(after.count(all[7]) && after.count(all[8]));
            // The record is packed: its fields are copied before they are compared.
            uint32_t rewritten_size = after[all[7]].size;
            uint8_t read_only_attr = after[all[8]].attr;
            EXPECT_EQ(rewritten_size, 10u);
            EXPECT_EQ(read_only_attr, dos_attr::archive | dos_attr::read_only);
        }
    }
}

// The current directory, once entered, replaced by a link out of the
// drive: a path relative to it must not lead through the link.
TEST_F(changes_by_another_program, a_current_directory_replaced_by_a_link_out_of_the_drive_is_not_followed) {
    for (const drive_mode& mode : modes) {
        SCOPED_TRACE(mode.what);
        begin(mode);
        ASSERT_FALSE(dos_change_dir("C:\\DIR\\SUB").carry);
        ASSERT_EQ(names_of(find_all("*.*", 0)), std::vector<std::string>{"S.TXT"});
        fs::remove_all(c / "dir" / "sub");
        fs::create_directory_symlink(outside, c / "dir" / "sub");

        EXPECT_TRUE(find_all("*.*", dos_attr::any).empty());
        EXPECT_TRUE(find_all("SECRET.TXT", dos_attr::any).empty());
        EXPECT_TRUE(dos_get_attributes("SECRET.TXT").carry);
        dos_result h = dos_open("SECRET.TXT", 0);
        EXPECT_TRUE(h.carry);
        if (!h.carry) (void)dos_close(h.ax);
        h = dos_create("MADE.TXT", 0);
        EXPECT_TRUE(h.carry);
        if (!h.carry) (void)dos_close(h.ax);
        EXPECT_FALSE(fs::exists(outside / "made.txt"));
        EXPECT_FALSE(dos_change_dir("C:\\").carry);
    }
}

// More changes between two calls than the kernel's queue of change events
// holds (a host that learns of changes from that queue has lost some of
// them): the listing, a search for a name and an open still see the
// drive as it is.
TEST_F(changes_by_another_program, a_flood_of_changes_beyond_the_event_queue_is_seen) {
    unsigned queue = 16384;
    if (std::FILE* limit = std::fopen("/proc/sys/fs/inotify/max_queued_events", "r")) {
        if (std::fscanf(limit, "%u", &queue) != 1) queue = 16384;
        std::fclose(limit);
    }
    if (queue > 100000)
        GTEST_SKIP() << "the event queue holds " << queue << " events: too many to flood here";
    // The flood is the cost here: settled, after the host's own change and
    // remote are enough.
    for (const drive_mode& mode : {modes[0], modes[2], modes[4]}) {
        SCOPED_TRACE(mode.what);
        begin(mode);
        look_everywhere(change_cases().front());
        if (mode.own_first) own_change();
        auto times = times_below(c);
        const unsigned flood = queue + 100;
        for (unsigned i = 0; i < flood; ++i) {
            int fd =
                open((c / "dir" / ("f" + std::to_string(i))).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            ASSERT_GE(fd, 0) << i;
            close(fd);
        }
        fs::rename(c / "dir" / "one.txt", c / "dir" / "moved.txt");
        write_host_file(c / "dir" / "two.txt", "two, rewritten");
        if (mode.same_tick) put_times_back(times);

        auto listed = find_all("C:\\DIR\\*.*", 0);
        std::set<std::string> names;
        for (const found_entry& e : listed)
            names.insert(e.name);
        EXPECT_EQ(names.size(), listed.size()) << "a name listed twice";
        EXPECT_EQ(names.count("ONE.TXT"), 0u);
        EXPECT_EQ(names.count("MOVED.TXT"), 1u);
        EXPECT_EQ(names.count("F0"), 1u);
        EXPECT_EQ(names.count("F" + std::to_string(flood - 1)), 1u);
        EXPECT_EQ(listed.size(), flood + (mode.own_first ? 3u : 2u));
        EXPECT_EQ(exact_find("C:\\DIR\\TWO.TXT"), "TWO.TXT attr=32 size=14");
        EXPECT_EQ(content_of("C:\\DIR\\MOVED.TXT"), "content=one1");
        EXPECT_EQ(content_of("C:\\DIR\\ONE.TXT"), "error " + std::to_string(dos_error::file_not_found));
    }
}

// A file system mounted over a directory of the drive, and taken away
// again: no directory event tells of either, yet the directory shows what
// is mounted there now.
TEST_F(changes_by_another_program, a_file_system_mounted_over_a_directory_and_taken_away_is_seen) {
    for (const drive_mode& mode : modes) {
        SCOPED_TRACE(mode.what);
        begin(mode);
        look_everywhere(change_cases().front());
        ASSERT_EQ(names_of(find_all("C:\\DIR\\SUB\\*.*", 0)), std::vector<std::string>{"S.TXT"});
        if (!mount_tmpfs(c / "dir" / "sub", "size=1m"))
            GTEST_SKIP() << "no tmpfs to be mounted here (root only)";
        write_host_file(c / "dir" / "sub" / "m.txt", "mounted");
        EXPECT_EQ(names_of(find_all("C:\\DIR\\SUB\\*.*", 0)), std::vector<std::string>{"M.TXT"});
        EXPECT_EQ(content_of("C:\\DIR\\SUB\\M.TXT"), "content=mounted");
        EXPECT_EQ(exact_find("C:\\DIR\\SUB\\S.TXT").substr(0, 5), "none,");
        EXPECT_EQ(entered("C:\\DIR\\SUB"), "entered\nM.TXT\n");

        ASSERT_EQ(umount2((c / "dir" / "sub").c_str(), MNT_DETACH), 0);
        EXPECT_EQ(names_of(find_all("C:\\DIR\\SUB\\*.*", 0)), std::vector<std::string>{"S.TXT"});
        EXPECT_EQ(content_of("C:\\DIR\\SUB\\S.TXT"), "content=s");
        EXPECT_EQ(entered("C:\\DIR\\SUB"), "entered\nS.TXT\n");
    }
}

// The kernel may ask for a resolution beneath the drive's root to be made
// again when some program anywhere renamed something meanwhile (it cannot
// then vouch that a ".." stayed beneath): a link inside the drive is
// still followed, and nothing fails.
TEST_F(changes_by_another_program, a_link_is_followed_while_renames_elsewhere_make_the_kernel_ask_again) {
    begin(modes[0]);
    relink(c / "link", "dir/../other");
    for (unsigned times : {1u, 5u, faults::every_use}) {
        SCOPED_TRACE(times);
        faults::fail(host::dos::host_call::openat2, EAGAIN, 1, times);
        EXPECT_EQ(exact_find("C:\\LINK\\X.TXT"), "X.TXT attr=32 size=1");
        EXPECT_EQ(content_of("C:\\LINK\\X.TXT"), "content=x");
        EXPECT_EQ(entered("C:\\LINK"), "entered\nX.TXT\n");
        faults::reset();
    }
}

}  // namespace

// Find first and next: DOS's attribute rules, wild cards, "." and "..", the
// volume label, several searches at once, and a directory changed on the
// host between two searches.
#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "dos_fixture.h"
#include "platform/host/dos/linux/fault_seams.h"

namespace {

using namespace dos_test;

class dos_find : public sandbox {
protected:
    void SetUp() override {
        sandbox::SetUp();
        c = dir("c");
        write_host_file(c / "readme.txt", "r");
        write_host_file(c / "main.c", "m");
        write_host_file(c / ".profile", "h");
        write_host_file(c / "boot.sys", "s");
        fs::create_directories(c / "sub");
        write_host_file(c / "sub" / "inner.txt", "i");
        has_xattr = setxattr((c / "boot.sys").c_str(), "user.DOSATTRIB", "0x24", 4, 0) == 0;
        start("C=c,label=SYSTEM DISK");
    }

    std::vector<std::string> sorted(const std::string& pattern, uint16_t attr) {
        auto names = names_of(find_all(pattern, attr));
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path c;
    bool has_xattr = false;
};

TEST_F(dos_find, attribute_rules) {
    using names = std::vector<std::string>;
    auto with = [](names list, std::initializer_list<const char*> more) {
        list.insert(list.end(), more.begin(), more.end());
        std::sort(list.begin(), list.end());
        return list;
    };
    // Without extended attributes BOOT.SYS is a plain file.
    names plain_files = has_xattr ? names{"MAIN.C", "README.TXT"} : names{"BOOT.SYS", "MAIN.C", "README.TXT"};
    EXPECT_EQ(sorted("C:\\*.*", 0), plain_files);
    EXPECT_EQ(sorted("C:\\*.*", dos_attr::read_only | dos_attr::archive), plain_files);
    EXPECT_EQ(sorted("C:\\*.*", dos_attr::hidden), with(plain_files, {"PROFIL~1"}));
    EXPECT_EQ(sorted("C:\\*.*", dos_attr::directory), with(plain_files, {"SUB"}));
    EXPECT_EQ(sorted("C:\\*.*", dos_attr::volume_label), names{"SYSTEM D.ISK"});
    EXPECT_EQ(sorted("C:\\*.*", 0xFF),
              (names{"BOOT.SYS", "MAIN.C", "PROFIL~1", "README.TXT", "SUB", "SYSTEM D.ISK"}));

    if (!has_xattr) GTEST_SKIP() << "no extended attributes here: no system files";
    names with_system = {"BOOT.SYS", "MAIN.C", "README.TXT"};
    EXPECT_EQ(sorted("C:\\*.*", dos_attr::system), with_system);
    auto all = find_all("C:\\BOOT.SYS", 0xFF);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].attr, dos_attr::system | dos_attr::archive);
}

// A search asks the kernel for a file's stored attributes relative to the
// open directory; a kernel without that call (or a sandbox refusing it)
// must still yield the same bits by the longer way.
TEST_F(dos_find, stored_attributes_reach_a_search_without_the_directory_relative_call) {
    if (!has_xattr) GTEST_SKIP() << "no extended attributes here: no system files";
    namespace faults = host::dos::faults;
    for (int refusal : {ENOSYS, EPERM}) {
        faults::fail(host::dos::host_call::getxattrat, refusal, 1, faults::every_use);
        auto all = find_all("C:\\BOOT.SYS", 0xFF);
        EXPECT_GT(faults::uses(host::dos::host_call::getxattrat), 0u) << refusal;
        faults::reset();
        ASSERT_EQ(all.size(), 1u) << refusal;
        EXPECT_EQ(all[0].attr, dos_attr::system | dos_attr::archive) << refusal;
    }
}

TEST_F(dos_find, dot_entries_and_the_label_by_place) {
    auto entries = find_all("C:\\SUB\\*.*", 0xFF);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, ".");
    EXPECT_EQ(entries[1].name, "..");
    EXPECT_EQ(entries[0].attr, dos_attr::directory);
    EXPECT_EQ(entries[2].name, "INNER.TXT");
    // The root has neither, but the label comes first.
    auto root_entries = find_all("C:\\*.*", 0xFF);
    EXPECT_EQ(root_entries.front().name, "SYSTEM D.ISK");
    EXPECT_EQ(root_entries.front().attr, dos_attr::volume_label);
    for (const auto& e : root_entries)
        EXPECT_NE(e.name[0], '.');
    // Without the directory bit "." and ".." stay away.
    EXPECT_EQ(names_of(find_all("C:\\SUB\\*.*", 0)), std::vector<std::string>{"INNER.TXT"});
}

TEST_F(dos_find, wild_cards_and_the_end_of_a_search) {
    EXPECT_EQ(sorted("C:\\*.TXT", 0), std::vector<std::string>{"README.TXT"});
    EXPECT_EQ(sorted("C:\\????.*", 0), std::vector<std::string>{"MAIN.C"});
    EXPECT_EQ(sorted("C:\\readme.*", 0), std::vector<std::string>{"README.TXT"});
    EXPECT_EQ(sorted("C:\\SUB", dos_attr::directory), std::vector<std::string>{"SUB"});
    EXPECT_EQ(sorted("C:\\SUB\\.", dos_attr::directory), std::vector<std::string>{"SUB"});

    uint16_t end = 0;
    EXPECT_TRUE(find_all("C:\\*.ASM", 0, &end).empty());
    EXPECT_EQ(end, dos_error::no_more_files);
    find_all("C:\\*.*", 0, &end);
    EXPECT_EQ(end, dos_error::no_more_files);
    EXPECT_TRUE(find_all("C:\\NODIR\\*.*", 0xFF, &end).empty());
    EXPECT_EQ(end, dos_error::path_not_found);
    EXPECT_TRUE(find_all("C:\\*.*\\*.*", 0xFF, &end).empty());
    EXPECT_EQ(end, dos_error::path_not_found);
    EXPECT_TRUE(find_all("C:\\A|B", 0xFF, &end).empty());
    EXPECT_EQ(end, dos_error::file_not_found);
    EXPECT_TRUE(find_all("Q:\\*.*", 0xFF, &end).empty());
    EXPECT_EQ(end, dos_error::path_not_found);
    // A record that no search filled has no more files.
    dos_find_record junk;
    std::memset(&junk, 0x5A, sizeof junk);
    dos_set_dta(&junk);
    dos_result r = dos_find_next();
    EXPECT_TRUE(r.carry);
    EXPECT_EQ(r.ax, dos_error::no_more_files);
}

// A name without wild cards is looked up: the same attribute rules, one
// entry at most, and the directory as it is now.
TEST_F(dos_find, names_without_wild_cards) {
    using names = std::vector<std::string>;
    struct {
        const char* pattern;
        uint16_t attr;
        names expected;
    } cases[] = {
        {"C:\\README.TXT", 0, {"README.TXT"}},
        {"C:\\main.c", 0, {"MAIN.C"}},
        {"C:\\PROFIL~1", 0, {}},
        {"C:\\PROFIL~1", dos_attr::hidden, {"PROFIL~1"}},
        {"C:\\SUB", 0, {}},
        {"C:\\SUB\\INNER.TXT", 0, {"INNER.TXT"}},
        {"C:\\INNER.TXT", 0xFF, {}},
        {"C:\\MAIN", 0, {}},
    };
    for (const auto& one : cases) {
        uint16_t end = 0;
        EXPECT_EQ(names_of(find_all(one.pattern, one.attr, &end)), one.expected) << one.pattern;
        EXPECT_EQ(end, dos_error::no_more_files) << one.pattern;
    }
    fs::remove(c / "main.c");
    EXPECT_TRUE(find_all("C:\\MAIN.C", 0).empty());
    write_host_file(c / "main.c", "again");
    EXPECT_EQ(names_of(find_all("C:\\MAIN.C", 0)), names{"MAIN.C"});
}

TEST_F(dos_find, searches_side_by_side_and_copied_records) {
    dos_find_record outer{}, inner{};
    dos_set_dta(&outer);
    ASSERT_FALSE(dos_find_first("C:\\*.*", 0xFF).carry);
    std::vector<std::string> outer_names{outer.name};
    dos_set_dta(&inner);
    ASSERT_FALSE(dos_find_first("C:\\SUB\\*.TXT", 0).carry);
    EXPECT_STREQ(inner.name, "INNER.TXT");
    dos_set_dta(&outer);
    ASSERT_FALSE(dos_find_next().carry);
    outer_names.push_back(outer.name);

    // A copy goes on from where it was copied, independently.
    dos_find_record copy = outer;
    std::vector<std::string> from_copy;
    dos_set_dta(&copy);
    while (!dos_find_next().carry)
        from_copy.push_back(copy.name);
    dos_set_dta(&outer);
    std::vector<std::string> from_original;
    while (!dos_find_next().carry)
        from_original.push_back(outer.name);
    EXPECT_EQ(from_copy, from_original);
    EXPECT_EQ(outer_names.size() + from_original.size(), 6u);
    dos_set_dta(&inner);
    EXPECT_EQ(dos_find_next().ax, dos_error::no_more_files);
}

TEST_F(dos_find, a_thousand_searches_open_at_once_all_run_to_their_ends) {
    // Every record searches the same directories, resumed in turn; none
    // may end before the others.
    std::vector<dos_find_record> records(1000);
    std::vector<std::vector<std::string>> found(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        dos_set_dta(&records[i]);
        ASSERT_FALSE(dos_find_first(i % 2 ? "C:\\*.*" : "C:\\SUB\\*.*", 0).carry) << i;
        found[i].push_back(records[i].name);
    }
    for (bool going = true; going;) {
        going = false;
        for (std::size_t i = 0; i < records.size(); ++i) {
            dos_set_dta(&records[i]);
            if (records[i].name[0] == '\0') continue;
            if (dos_find_next().carry) {
                records[i].name[0] = '\0';
            } else {
                found[i].push_back(records[i].name);
                going = true;
            }
        }
    }
    const std::vector<std::string> in_root = names_of(find_all("C:\\*.*", 0));
    const std::vector<std::string> in_sub = names_of(find_all("C:\\SUB\\*.*", 0));
    ASSERT_GE(in_root.size(), 2u);
    for (std::size_t i = 0; i < records.size(); ++i)
        ASSERT_EQ(found[i], i % 2 ? in_root : in_sub) << "search " << i;
}

TEST_F(dos_find, changes_on_the_host_show_at_once) {
    EXPECT_EQ(sorted("C:\\*.NEW", 0), std::vector<std::string>{});
    write_host_file(c / "fresh.new", "n");
    EXPECT_EQ(sorted("C:\\*.NEW", 0), std::vector<std::string>{"FRESH.NEW"});
    fs::rename(c / "fresh.new", c / "renamed.new");
    EXPECT_EQ(sorted("C:\\*.NEW", 0), std::vector<std::string>{"RENAMED.NEW"});
    fs::remove(c / "renamed.new");
    EXPECT_EQ(sorted("C:\\*.NEW", 0), std::vector<std::string>{});
    // A name appearing beside an alias moves no other alias.
    write_host_file(c / "a long name one.txt", "1");
    auto before = sorted("C:\\*.TXT", 0);
    write_host_file(c / "z long name.txt", "2");
    auto after = sorted("C:\\*.TXT", 0);
    EXPECT_TRUE(std::includes(after.begin(), after.end(), before.begin(), before.end()));
}

// The host remembers what a file stores while its change time stays the
// same; a store changed on the host moves that time and shows at once, to
// a search and to the attribute service alike.
TEST_F(dos_find, a_store_changed_on_the_host_after_it_was_read_shows) {
    if (!has_xattr) GTEST_SKIP() << "no extended attributes here";
    // Old enough to be remembered: the host's clock moved past the window
    // within which a change may hide behind an unchanged stamp.
    host::dos::faults::move_clock(3);
    const std::string path = (c / "boot.sys").string();
    for (const char* stored : {"0x22", "0x26", "0x24"}) {
        ASSERT_EQ(find_all("C:\\BOOT.SYS", 0xFF).size(), 1u);
        ASSERT_FALSE(dos_get_attributes("C:\\BOOT.SYS").carry);
        ASSERT_EQ(setxattr(path.c_str(), "user.DOSATTRIB", stored, 4, 0), 0);
        auto found = find_all("C:\\BOOT.SYS", 0xFF);
        ASSERT_EQ(found.size(), 1u) << stored;
        uint8_t expected = static_cast<uint8_t>(std::stoi(stored, nullptr, 16));
        EXPECT_EQ(found[0].attr, expected) << stored;
        EXPECT_EQ(dos_get_attributes("C:\\BOOT.SYS").ax, expected) << stored;
    }
}

// The listing kept after a change of our own must not hide a change made
// by someone else straight after it, within the same tick of the clock.
TEST_F(dos_find, a_change_on_the_host_right_after_our_own_shows) {
    for (int round = 0; round < 50; ++round) {
        std::string own = "C:\\OWN" + std::to_string(round) + ".NEW";
        dos_result h = dos_create(own.c_str(), 0);
        ASSERT_FALSE(h.carry) << round;
        ASSERT_FALSE(dos_close(h.ax).carry);
        write_host_file(c / ("host" + std::to_string(round) + ".new"), "h");
        auto found = sorted("C:\\*.NEW", 0);
        ASSERT_EQ(found.size(), 2u) << round;
        EXPECT_EQ(found[0], "HOST" + std::to_string(round) + ".NEW");

        ASSERT_FALSE(dos_delete(own.c_str()).carry);
        fs::remove(c / ("host" + std::to_string(round) + ".new"));
        EXPECT_TRUE(sorted("C:\\*.NEW", 0).empty()) << round;
    }
}

}  // namespace

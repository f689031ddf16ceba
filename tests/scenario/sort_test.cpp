// Sorting through the sort menu: the orders by name, extension and time
// stamp, "Sort Dir Last" both ways, the marks, and leaving the sort.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "core/core_state.h"
#include "panel/file_entries.h"
#include "panel/sort.h"
#include "panel_scenario.h"
#include "platform/dos.h"
#include "screen/keyboard.h"
#include "settings/settings_block.h"

namespace {

using namespace panel_scenario;
namespace fs = std::filesystem;

using key::down;
using key::enter;
using key::esc;
using key::shift_f2;
using key::space;
// The indicator's cell, counted from 0, so row 24 is the bottom of a 25-row screen. It shows S
// while a sort is in force and a space otherwise.
constexpr int indicator_column = 78;
constexpr int label_row = 24;

// Files and directories of c/s with stamps minutes apart (older first in
// the order given), so that DOS's order is none of the sorted ones.
void make_directory(const scratch_directory& scratch) {
    // The table order is the order of creation and of the stamps. The names include one that
    // begins another (abc, abcd), a name with and without an extension (readme), and a directory
    // that has an extension.
    struct item {
        const char* name;
        bool directory;
    } const items[] = {
        {"mdir", true},    {"readme.txt", false}, {"abcd", false}, {"a.zzz", false}, {"adir.qqq", true},
        {"readme", false}, {"x.aaa", false},      {"abc", false},  {"zdir", true},
    };
    auto base = fs::file_time_type::clock::now() - std::chrono::hours(48);
    int minute = 0;
    for (const item& i : items) {
        std::string path = i.directory ? scratch.make("c/s/" + std::string(i.name))
                                       : scratch.write("c/s/" + std::string(i.name), "x");
        // The increment comes first, so mdir gets base plus 10 minutes and zdir, the ninth, base
        // plus 90. The stamp is set after the entry exists, since creating it gives it the present
        // time.
        fs::last_write_time(path, base + std::chrono::minutes(minute += 10));
    }
}

const std::vector<std::string> head = {"A:", "B:", "C:", ".", ".."};
std::vector<std::string> with_head(std::vector<std::string> rest) {
    std::vector<std::string> all = head;
    all.insert(all.end(), rest.begin(), rest.end());
    return all;
}
std::vector<std::string> all_entries() {
    std::vector<std::string> names;
    for (int i = 0; i < entry_count; ++i)
        names.push_back(entry_text(i));
    return names;
}

bool screen_shows(const std::string& text) {
    for (int row = 0; row < machine::rows(); ++row)
        if (machine::row_text(row).find(text) != std::string::npos) return true;
    return false;
}

// The menu's item, chosen from the first with Down.
void choose(int item, uint16_t key = 'S') {
    // Items 0, 1 and 2 sort by name, extension and time; 3 leaves the sort. Counting Downs works
    // only because the menu opens on its first item, whatever key is in force.
    press_and_wait(key);
    EXPECT_TRUE(screen_shows("Choose File Sort Condition"));
    for (int i = 0; i < item; ++i)
        press_and_wait(down);
    press_and_wait(enter);
    EXPECT_FALSE(screen_shows("Choose File Sort Condition"));
}

TEST(sort, the_orders_of_the_three_keys) {
    run_scenario([](const scratch_directory& scratch) {
        make_directory(scratch);
        ASSERT_TRUE(start_torv(drive_c(scratch, "s")));
        ASSERT_EQ(settings_block.opt_sort_dir_last, -1);
        EXPECT_EQ(machine::character_at(indicator_column, label_row), ' ') << "no sort in force";

        choose(0);
        // A shorter name comes before a longer one it begins (ABC, ABCD), and README before
        // README.TXT. The directories follow as a block of their own because the option word is
        // -1.
        EXPECT_EQ(all_entries(), with_head({"A.ZZZ", "ABC", "ABCD", "README", "README.TXT", "X.AAA",
                                            "ADIR.QQQ", "MDIR", "ZDIR"}));
        EXPECT_EQ(machine::character_at(indicator_column, label_row), 'S');
        EXPECT_EQ(machine::attribute_at(indicator_column, label_row), attribute_of(settings_block.attr_file));
        // The list shows the sorted table.
        cell c = long_cell(index_of("README"));
        EXPECT_EQ(machine::text_at(c.column, c.row, 6), "README");

        choose(1, shift_f2);
        // Files without an extension lead, then AAA, TXT and ZZZ. The directories stay in name
        // order: by extension ADIR.QQQ would come after MDIR and ZDIR.
        EXPECT_EQ(all_entries(), with_head({"ABC", "ABCD", "README", "X.AAA", "README.TXT", "A.ZZZ",
                                            "ADIR.QQQ", "MDIR", "ZDIR"}));
        choose(2);
        // Newest first within each block: ABC has minute 80, X.AAA 70, README 60, down to
        // README.TXT with 20; then ZDIR 90, ADIR.QQQ 50 and MDIR 10.
        EXPECT_EQ(all_entries(), with_head({"ABC", "X.AAA", "README", "A.ZZZ", "ABCD", "README.TXT", "ZDIR",
                                            "ADIR.QQQ", "MDIR"}));

        // Directories first: the option word is the file's result against a
        // directory. Every later read is sorted by the key in force.
        settings_block.opt_sort_dir_last = 1;
        choose(0);
        EXPECT_EQ(all_entries(), with_head({"ADIR.QQQ", "MDIR", "ZDIR", "A.ZZZ", "ABC", "ABCD", "README",
                                            "README.TXT", "X.AAA"}));
        // No sort is chosen after this write, so B.B has to reach its place between ABCD and
        // README through the new reading alone.
        scratch.write("c/s/b.b", "");
        press_and_wait('L');
        press_and_wait(enter);
        press_and_wait(enter);
        EXPECT_EQ(all_entries(), with_head({"ADIR.QQQ", "MDIR", "ZDIR", "A.ZZZ", "ABC", "ABCD", "B.B",
                                            "README", "README.TXT", "X.AAA"}));
    });
}

TEST(sort, a_sort_keeps_the_marks_and_leaving_it_reads_the_directory_order_again) {
    run_scenario([](const scratch_directory& scratch) {
        make_directory(scratch);
        ASSERT_TRUE(start_torv(drive_c(scratch, "s")));
        // Taken before any sort, as the order that item 3 must bring back.
        const std::vector<std::string> dos_order = all_entries();
        cursor_onto(index_of("ABC"));
        press_and_wait(space);
        cursor_onto(index_of("README"));
        press_and_wait(space);
        // An unmarked entry holds -1. The two marks must also differ, or a sort that swapped them
        // between the files would go unnoticed.
        const int16_t abc_mark = entry_table[index_of("ABC")].mark;
        const int16_t readme_mark = entry_table[index_of("README")].mark;
        ASSERT_NE(abc_mark, -1);
        ASSERT_NE(readme_mark, -1);
        ASSERT_NE(abc_mark, readme_mark);

        for (int item = 0; item < 3; ++item) {
            SCOPED_TRACE(item);
            choose(item);
            EXPECT_EQ(sort_key, item);
            // The entries are looked up by name again after each sort, because their indexes move.
            EXPECT_EQ(entry_table[index_of("ABC")].mark, abc_mark);
            EXPECT_EQ(entry_table[index_of("README")].mark, readme_mark);
            EXPECT_EQ(entry_table[index_of("ABCD")].mark, -1);
        }

        // Esc leaves the order as it is.
        auto sorted = all_entries();
        // The highlight is moved off the first item before Esc, so a menu that stored the choice
        // while moving would show up as sort_key 1.
        press_and_wait('S');
        press_and_wait(down);
        press_and_wait(esc);
        EXPECT_EQ(all_entries(), sorted);
        EXPECT_EQ(sort_key, 2);
        EXPECT_FALSE(machine::ended());

        choose(3);
        EXPECT_EQ(sort_key, 3);
        EXPECT_EQ(all_entries(), dos_order);
        // Unlike the three sorts, leaving the sort reads the directory anew, and the marks go with
        // the old table.
        for (int i = 0; i < entry_count; ++i)
            EXPECT_EQ(entry_table[i].mark, -1) << entry_text(i);
        EXPECT_EQ(machine::character_at(indicator_column, label_row), ' ');
    });
}

}  // namespace

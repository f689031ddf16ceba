// Marking files: running numbers, Home and End, the two ways a mark is
// drawn, and the totals in whole clusters.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/core_state.h"
#include "panel/file_entries.h"
#include "panel/marks.h"
#include "panel_scenario.h"
#include "screen/keyboard.h"
#include "settings/settings_block.h"

namespace {

using namespace panel_scenario;

// Files P, Q, R (and a directory) in the root of C:.
machine::options three_files(const scratch_directory& scratch) {
    for (const char* name : {"p.txt", "q.txt", "r.txt"})
        scratch.write(std::string("c/") + name, "x");
    scratch.make("c/dir");
    return drive_c(scratch);
}

// The name must be one the table lists, spelled as the table spells it: index_of answers -1 for an
// absent name, and the result is used as a subscript unchecked. A mark of -1 means unmarked;
// numbers start at 0.
int mark_of(const char* name) {
    return entry_table[index_of(name)].mark;
}

// Tab flips the mark, so a second call on the same name takes it off again. cursor_onto presses
// nothing but Down, so going back to P after Q relies on the bar going round from the end of the
// list to its start.
void toggle(const char* name) {
    cursor_onto(index_of(name));
    press_and_wait('\t');
}

TEST(marks, numbers_run_on_and_keep_their_gaps) {
    run_scenario([](const scratch_directory& scratch) {
        ASSERT_TRUE(start_torv(three_files(scratch)));
        // P takes 0, Q takes 1, P gives its mark up, and R takes 2. The freed 0 is not handed out
        // again, which leaves two files marked with the counter at 3.
        toggle("P.TXT");
        toggle("Q.TXT");
        toggle("P.TXT");
        toggle("R.TXT");
        EXPECT_EQ(mark_of("P.TXT"), -1);
        EXPECT_EQ(mark_of("Q.TXT"), 1);
        EXPECT_EQ(mark_of("R.TXT"), 2);
        EXPECT_EQ(marked_count, 2);
        EXPECT_EQ(mark_counter, 3);
        EXPECT_EQ(shown_number(74, 1, 5), 2) << "Marked Files:";

        // "*" left of a marked name by default; the number with the option off.
        cell q = long_cell(index_of("Q.TXT"));
        cell p = long_cell(index_of("P.TXT"));
        // The symbol sits in the cell just left of the name, and the cell before it stays blank.
        EXPECT_EQ(machine::text_at(q.column - 2, q.row, 2), " *");
        EXPECT_EQ(machine::attribute_at(q.column - 1, q.row), uint8_t(settings_block.attr_mark));
        EXPECT_EQ(machine::text_at(p.column - 2, p.row, 2), "  ");
        settings_block.opt_mark_symbol = 0;
        // The option was changed behind the program's back, so a redraw has to be asked for. Level
        // 4 is followed by wait_idle, because the new screen is there only once the program waits
        // for a key again.
        redraw_level = 4;
        machine::wait_idle();
        EXPECT_EQ(machine::text_at(q.column - 2, q.row, 2), " 1");
        cell r = long_cell(index_of("R.TXT"));
        EXPECT_EQ(machine::text_at(r.column - 2, r.row, 2), " 2");
        EXPECT_EQ(machine::text_at(p.column - 2, p.row, 2), "  ");
    });
}

TEST(marks, only_plain_files_take_a_mark) {
    run_scenario([](const scratch_directory& scratch) {
        ASSERT_TRUE(start_torv(three_files(scratch)));
        for (const char* name : {"DIR", "C:"}) {
            // The beep count is a running total, so the difference is taken. It also covers the
            // Down presses inside toggle, which must therefore be silent.
            int beeps = machine::beeps();
            toggle(name);
            EXPECT_EQ(machine::beeps() - beeps, 1) << name;
            EXPECT_EQ(mark_of(name), -1) << name;
        }
        EXPECT_EQ(marked_count, 0);
        // A refused Tab uses up no number either.
        EXPECT_EQ(mark_counter, 0);
    });
}

TEST(marks, home_marks_every_file_then_clears_them_all) {
    run_scenario([](const scratch_directory& scratch) {
        ASSERT_TRUE(start_torv(three_files(scratch)));
        toggle("Q.TXT");
        press_and_wait(key::home);  // something marked: clear
        EXPECT_EQ(marked_count, 0);
        EXPECT_EQ(mark_of("Q.TXT"), -1);
        press_and_wait(key::home);  // nothing marked: every file, in table order
        EXPECT_EQ(marked_count, 3);
        // Files must be numbered 0, 1, 2 as they are met going down the table, wherever the
        // directory entry falls among them.
        int next = 0;
        for (int i = 0; i < entry_count; ++i) {
            if (is_plain_file(i)) {
                EXPECT_EQ(entry_table[i].mark, next++) << entry_text(i);
            } else {
                EXPECT_EQ(entry_table[i].mark, -1) << entry_text(i);
            }
        }
        EXPECT_EQ(shown_number(74, 1, 5), 3);
        press_and_wait(key::home);
        EXPECT_EQ(marked_count, 0);
        EXPECT_EQ(mark_counter, 0) << "numbers start from 0 again";
        // shown_number gives -1 for a blank field, so this asks for a real 0 on the screen.
        EXPECT_EQ(shown_number(74, 1, 5), 0);
        EXPECT_EQ(shown_number(68, 2, 11), 0) << "Bytes:";
    });
}

TEST(marks, end_twice_gives_the_first_selection_back_with_higher_numbers) {
    run_scenario([](const scratch_directory& scratch) {
        ASSERT_TRUE(start_torv(three_files(scratch)));
        toggle("Q.TXT");
        press_and_wait(key::end);
        EXPECT_EQ(mark_of("Q.TXT"), -1);
        // End swaps marked and unmarked. Q had 0, so P and R get 1 and 2, but which gets which
        // follows the directory's order, so just the lower bound is checked.
        EXPECT_GE(mark_of("P.TXT"), 1);
        EXPECT_GE(mark_of("R.TXT"), 1);
        EXPECT_EQ(marked_count, 2);
        press_and_wait(key::end);
        // Numbers 0 to 2 are spent by now, so Q comes back with 3.
        EXPECT_EQ(mark_of("Q.TXT"), 3);
        EXPECT_EQ(mark_of("P.TXT"), -1);
        EXPECT_EQ(mark_of("R.TXT"), -1);
        EXPECT_EQ(marked_count, 1);
        // With nothing marked End marks every file, as Home does.
        press_and_wait(key::home);
        press_and_wait(key::end);
        EXPECT_EQ(marked_count, 3);
    });
}

TEST(marks, numbers_never_run_out) {
    run_scenario([](const scratch_directory& scratch) {
        ASSERT_TRUE(start_torv(three_files(scratch)));
        toggle("R.TXT");
        toggle("P.TXT");
        // The counter near its end, as a long session of End would leave it.
        mark_counter = 0x7FFE;
        // An odd number of toggles leaves Q marked. It is marked three times on the way, which by
        // plain counting would need 0x7FFE, 0x7FFF and 0x8000, one more than a signed 16-bit
        // number holds. The checks below ask for order, not exact values, so the numbers may be
        // reassigned.
        for (int i = 0; i < 5; ++i)
            toggle("Q.TXT");
        EXPECT_GE(mark_of("R.TXT"), 0);
        EXPECT_GT(mark_of("P.TXT"), mark_of("R.TXT")) << "the order of marking stays";
        EXPECT_GT(mark_of("Q.TXT"), mark_of("P.TXT"));
        EXPECT_EQ(marked_count, 3);
    });
}

TEST(marks, space_marks_and_moves_on_from_the_last_entry_to_the_first) {
    run_scenario([](const scratch_directory& scratch) {
        // There is no directory here, so the last entry is sure to be a file and can take the
        // mark, whatever order the host lists them in.
        scratch.write("c/one", "x");
        scratch.write("c/two", "x");
        ASSERT_TRUE(start_torv(drive_c(scratch)));
        int last = entry_count - 1;
        cursor_onto(last);
        press_and_wait(' ');
        EXPECT_EQ(entry_table[last].mark, 0);
        EXPECT_EQ(cursor_index, 0);
        cell c = long_cell(last);
        EXPECT_EQ(machine::text_at(c.column - 1, c.row, 1), "*");
        EXPECT_EQ(machine::attribute_at(c.column, c.row), uint8_t(settings_block.attr_file)) << "bar gone";
    });
}

TEST(marks, bytes_count_whole_clusters_of_the_drive) {
    run_scenario([](const scratch_directory& scratch) {
        scratch.write("c/one", "x");
        scratch.write("c/empty", "");
        std::string exact = scratch.write("c/exact", "");
        std::string over = scratch.write("c/over", "");
        // The cluster size depends on the host's file system and is known only at run time, so the
        // two boundary files are created empty and then sized from it.
        uint64_t cluster = host_figures(scratch.make("c")).cluster;
        std::filesystem::resize_file(exact, cluster);
        std::filesystem::resize_file(over, cluster + 1);
        ASSERT_TRUE(start_torv(drive_c(scratch)));
        struct {
            const char* name;
            uint64_t adds;
        } const cases[] = {{"ONE", cluster}, {"EMPTY", 0}, {"EXACT", cluster}, {"OVER", 2 * cluster}};
        // With a cluster of 4,096 the totals run 4,096, 4,096, 8,192 and 16,384: one byte costs a
        // whole cluster, an empty file nothing, and one byte over a cluster costs two.
        uint64_t total = 0;
        for (const auto& c : cases) {
            toggle(c.name);
            total += c.adds;
            EXPECT_EQ(marked_bytes, total) << c.name;
            EXPECT_EQ(shown_number(68, 2, 11), int64_t(total)) << c.name;
        }
        toggle("OVER");
        EXPECT_EQ(marked_bytes, total - 2 * cluster) << "unmarking takes the same share off";
    });
}

}  // namespace

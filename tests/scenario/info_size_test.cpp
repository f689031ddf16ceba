// The size displays in the cursor line, the drives' free space in the list,
// and a drive that stops answering.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "panel/file_entries.h"
#include "panel/file_list.h"
#include "panel/size_display.h"
#include "panel_scenario.h"
#include "platform/dos.h"
#include "screen/keyboard.h"

namespace {

using namespace panel_scenario;

// The figure of the cursor line on 80 x 25: at offset 21, 10 wide, then
// "bytes" at offset 32; in K, M or G where the bytes do not fit.
double cursor_line_figure(int index) {
    cell c = long_cell(index);
    EXPECT_EQ(machine::text_at(c.column + 32, c.row, 5), "bytes");
    return shown_bytes(c.column + 21, c.row, 10);
}

TEST(info_size, the_size_of_a_tree_counts_whole_clusters) {
    run_scenario([](const scratch_directory& scratch) {
        uint64_t c = host_figures(scratch.make("c")).cluster;
        scratch.write("c/one/a", "x");
        scratch.write("c/tree/a", "x");
        std::filesystem::resize_file(scratch.write("c/tree/sub/b", ""), c + 1);
        scratch.write("c/tree/.hidden", std::string(10, 'h'));
        // Enough files that their directory entries fill one cluster.
        for (uint64_t i = 0; i < c / 32; ++i)
            scratch.write("c/many/e" + std::to_string(i), "");
        ASSERT_TRUE(start_torv(drive_c(scratch)));
        struct {
            const char* name;
            uint64_t clusters;
        } const cases[] = {
            {"ONE", 1 + 1},               // the directory, the 1-byte file, no whole cluster of entries
            {"TREE", 1 + 1 + 1 + 1 + 2},  // a hidden file too; a subdirectory with a cluster and a byte
            {"MANY", 1 + 1},              // empty files, but c / 32 entries of 32 bytes
        };
        for (const auto& t : cases) {
            int index = index_of(t.name);
            ASSERT_GE(index, 0) << t.name;
            cursor_onto(index);
            press_and_wait('S', left_shift);
            EXPECT_EQ(cursor_line_figure(index), double(t.clusters * c)) << t.name;
            EXPECT_EQ(size_shown, 1);
        }
        // The figure stays on its line when the bar moves on.
        int many = index_of("MANY");
        press_and_wait(key::up);
        EXPECT_EQ(cursor_line_figure(many), double(2 * c));
        EXPECT_EQ(size_shown, 0);
    });
}

// A redraw of the bar on the figure's own line (Tab there) writes the
// figure again, in the line's normal colours.
TEST(info_size, the_figure_is_written_again_when_its_line_is_drawn_again) {
    run_scenario([](const scratch_directory& scratch) {
        scratch.write("c/dir/a", "x");
        ASSERT_TRUE(start_torv(drive_c(scratch)));
        int index = index_of("DIR");
        ASSERT_GE(index, 0);
        cursor_onto(index);
        press_and_wait('S', left_shift);
        int64_t figure = cursor_line_figure(index);
        ASSERT_GT(figure, 0);
        press_and_wait(0x09);
        EXPECT_EQ(cursor_line_figure(index), figure);
        cell c = long_cell(index);
        EXPECT_EQ(machine::attribute_at(c.column + 30, c.row), entry_attribute(index, no_bar));
        EXPECT_EQ(size_shown, 0);
    });
}

TEST(info_size, a_wide_tree_is_counted_to_its_last_branch) {
    run_scenario([](const scratch_directory& scratch) {
        uint64_t c = host_figures(scratch.make("c")).cluster;
        // 40 directories of 40 directories, each holding a 1-byte file:
        // far more searches open on the way down than any fixed set of
        // slots would keep.
        for (int i = 0; i < 40; ++i)
            for (int j = 0; j < 40; ++j)
                scratch.write("c/wide/d" + std::to_string(i) + "/s" + std::to_string(j) + "/f", "x");
        ASSERT_TRUE(start_torv(drive_c(scratch)));
        int index = index_of("WIDE");
        ASSERT_GE(index, 0);
        cursor_onto(index);
        press_and_wait('S', left_shift);
        // The tree, its 40 + 1,600 directories and 1,600 one-cluster files.
        EXPECT_EQ(cursor_line_figure(index), double((1 + 40 + 1600 + 1600) * c));
    });
}

TEST(info_size, a_tree_beyond_four_gibibytes_is_counted_whole) {
    run_scenario([](const scratch_directory& scratch) {
        uint64_t c = host_figures(scratch.make("c")).cluster;
        // Two sparse files of 3 GiB: 6 GiB in all, which 32 bits cannot hold.
        constexpr uint64_t three_gib = uint64_t{3} << 30;
        std::filesystem::resize_file(scratch.write("c/big/one.img", ""), three_gib);
        std::filesystem::resize_file(scratch.write("c/big/two.img", ""), three_gib);
        ASSERT_TRUE(start_torv(drive_c(scratch)));
        int index = index_of("BIG");
        ASSERT_GE(index, 0);
        cursor_onto(index);
        press_and_wait('S', left_shift);
        uint64_t bytes = (1 + 2 * ((three_gib + c - 1) / c)) * c;
        EXPECT_EQ(machine::text_at(long_cell(index).column + 30, long_cell(index).row, 1), "K");
        EXPECT_EQ(cursor_line_figure(index), double(bytes / 1024 * 1024));
    });
}

TEST(info_size, a_size_display_on_a_file_or_in_the_short_format_beeps) {
    run_scenario([](const scratch_directory& scratch) {
        scratch.write("c/file.txt", "x");
        scratch.make("c/dir");
        ASSERT_TRUE(start_torv(drive_c(scratch)));
        cursor_onto(index_of("FILE.TXT"));
        int beeps = machine::beeps();
        press_and_wait('S', left_shift);
        EXPECT_EQ(machine::beeps() - beeps, 1);
        EXPECT_EQ(size_shown, 0);
        press_and_wait('z');
        cursor_onto(index_of("DIR"));
        beeps = machine::beeps();
        press_and_wait(key::shift_f12);  // Shift-F12
        EXPECT_EQ(machine::beeps() - beeps, 1);
        EXPECT_EQ(size_shown, 0);
    });
}

TEST(info_size, a_drive_shows_its_used_bytes_and_its_free_bytes) {
    run_scenario([](const scratch_directory& scratch) {
        ASSERT_TRUE(start_torv(drive_c(scratch)));
        ASSERT_EQ(cursor_index, 2);
        dos_figures expected = host_figures(scratch.at("c"));
        press_and_wait('S', left_shift);
        // Within what other programs write meanwhile, and 1% for a figure
        // shown in K, M or G.
        double slack = 64.0 * (1 << 20) + double(expected.total) / 100;
        EXPECT_NEAR(cursor_line_figure(2), double(expected.total - expected.free), slack);
        press_and_wait('F', left_shift);
        EXPECT_NEAR(cursor_line_figure(2), double(expected.free), slack);
        EXPECT_EQ(size_shown, 2);
        // An empty floppy drive has no figures.
        press_and_wait(key::up);
        press_and_wait(key::up);
        press_and_wait('F', left_shift);
        EXPECT_EQ(machine::text_at(3 + 21, 5, 10), " MediaErr ");
    });
}

TEST(info_size, the_drive_entries_show_their_free_space_while_it_is_on) {
    run_scenario([](const scratch_directory& scratch) {
        ASSERT_TRUE(start_torv(drive_c(scratch)));
        press_and_wait('N', left_shift);
        EXPECT_EQ(drive_free_shown, 1);
        for (int drive : {0, 1}) {
            cell c = long_cell(drive);
            EXPECT_EQ(machine::text_at(c.column + 21, c.row, 16), " MediaErr  bytes");
        }
        EXPECT_GT(cursor_line_figure(2), 0);
        press_and_wait('z');
        EXPECT_EQ(machine::text_at(3, 5, 11), "A:         ") << "never in the short format";
        press_and_wait('z');
        press_and_wait('N', left_shift);
        EXPECT_EQ(drive_free_shown, 0);
        EXPECT_EQ(machine::text_at(3 + 21, 5, 16), std::string(16, ' '));
    });
}

TEST(info_size, a_current_directory_removed_on_the_host_gives_drive_or_name_error) {
    run_scenario([](const scratch_directory& scratch) {
        scratch.write("c/long directory/file.txt", "x");
        machine::options o = drive_c(scratch);
        o.start_directory = scratch.at("c") + "/long directory";
        ASSERT_TRUE(start_torv(o));
        ASSERT_EQ(std::string(machine::text_at(9, 2, 11)), "C:\\LONGDI~1");
        std::filesystem::remove_all(scratch.at("c") + "/long directory");
        char buffer[64];
        EXPECT_TRUE(dos_get_current_dir(3, buffer).carry) << "DOS knows the directory is gone";
        press_and_wait('1');
        EXPECT_TRUE(screen_shows("Drive or Name Error"));
        press_and_wait(' ');
        EXPECT_FALSE(machine::ended());
    });
}

TEST(info_size, a_vanished_drive_gives_drive_or_name_error_for_an_unassigned_key) {
    run_scenario([](const scratch_directory& scratch) {
        scratch.write("e/file.txt", "x");
        machine::options o;
        o.drives = "C=" + scratch.make("c") + ";E=" + scratch.at("e");
        o.start_directory = scratch.at("e");
        ASSERT_TRUE(start_torv(o));
        ASSERT_EQ(std::string(machine::text_at(9, 2, 3)), "E:\\");
        std::vector<std::string> list_rows;
        for (int row = 5; row <= 21; ++row)
            list_rows.push_back(machine::row_text(row));
        std::filesystem::remove_all(scratch.at("e"));
        press_and_wait('1');
        EXPECT_TRUE(screen_shows("Drive or Name Error"));
        press_and_wait(' ');
        for (int row = 5; row <= 21; ++row)
            EXPECT_EQ(machine::row_text(row), list_rows[row - 5]) << "the panel as it was, row " << row;
        EXPECT_FALSE(machine::ended());
    });
}

}  // namespace

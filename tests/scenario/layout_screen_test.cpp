// The fixed screen areas on the test machine: the key-label row following
// Shift, the information labels each layout shows, the mask field.
#include <gtest/gtest.h>

#include <string>

#include "scenario.h"
#include "screen/keyboard.h"

namespace {

// Only the width varies between tests; the row count stays at the option's default, which the
// fixed row numbers below rely on. The single drive C: is a fresh, empty scratch directory.
machine::options screen_of(const scratch_directory& scratch, uint16_t columns) {
    machine::options o;
    o.columns = columns;
    o.drives = "C=" + scratch.make("c");
    o.start_directory = scratch.at("c");
    return o;
}

constexpr int label_row = 24;
// First cells of the labels on an 80-column screen: 6 apart within a group of four, 8 between
// groups (20 to 28, 46 to 54). A label fills 5 cells, so the last one ends in column 76.
const int narrow_label_columns[12] = {2, 8, 14, 20, 28, 34, 40, 46, 54, 60, 66, 72};
constexpr uint8_t key_label = 0x30;
constexpr uint8_t key_active = 0x20;

std::string labels_shown() {
    // The bar closes each five-cell slice, so a label drawn one column off or padded differently
    // makes the comparison fail.
    std::string s;
    for (int column : narrow_label_columns)
        s += machine::text_at(column, label_row, 5) + "|";
    return s;
}

// Which of the twelve labels are drawn in the highlight.
std::string highlighted() {
    std::string s;
    // Samples just the first cell of a label, and any attribute other than the highlight gives a
    // dot. That is why the normal colour needs its own check in the test.
    for (int column : narrow_label_columns)
        s += machine::attribute_at(column, label_row) == key_active ? '*' : '.';
    return s;
}

const std::string upper_row = "T-Cat|B-Cat|L-Spl|S-Spl|WCard| *.* | *.C |*.ASM| *.H |*.LOG|*.LZH|*.ZIP|";
const std::string lower_row = "Logds|Sort |View |Edit |BinEd|Copy |mdCpy| Del |Renam| dos |Mkdir|dispS|";

TEST(layout_screen, the_label_row_follows_shift) {
    run_scenario([](const scratch_directory& scratch) {
        ASSERT_TRUE(start_torv(screen_of(scratch, 80)));
        EXPECT_EQ(labels_shown(), upper_row);
        EXPECT_EQ(highlighted(), ".....*......");  // F6, all files
        EXPECT_EQ(machine::attribute_at(narrow_label_columns[0], label_row), key_label);

        // Holding a modifier sends no key, so the row has to change on the shift state alone; the
        // wait lets the redraw finish before the screen is read.
        machine::hold(0x02);  // left Shift alone
        machine::wait_idle();
        EXPECT_EQ(labels_shown(), lower_row);
        EXPECT_EQ(highlighted(), "............");

        machine::hold(0);
        machine::wait_idle();
        EXPECT_EQ(labels_shown(), upper_row);
        EXPECT_EQ(highlighted(), ".....*......");

        // Shift brings up the lower row only by itself; with Ctrl added, the upper row and its
        // highlight stay.
        machine::hold(0x01 | 0x04);  // Shift with Ctrl
        machine::wait_idle();
        EXPECT_EQ(labels_shown(), upper_row);
        EXPECT_EQ(highlighted(), ".....*......");

        machine::hold(0);
        machine::press(key::f7);  // F7: the mask of its label
        machine::wait_idle();
        EXPECT_EQ(highlighted(), "......*.....");
        EXPECT_EQ(machine::text_at(67, 3, 12), "        *.C ");
        // Column 78 is the blank that ends the field (67 to 78), so the colour must cover the
        // padding too.
        EXPECT_EQ(machine::attribute_at(78, 3), 0x56);
    });
}

TEST(layout_screen, the_narrow_layout_leaves_out_what_only_wider_screens_show) {
    // One width for each case: below 100, from 100 to 127, and 128 or more.
    for (uint16_t columns : {80, 100, 132}) {
        run_scenario([columns](const scratch_directory& scratch) {
            ASSERT_TRUE(start_torv(screen_of(scratch, columns)));
            std::string info = machine::row_text(1) + machine::row_text(2) + machine::row_text(3);
            bool narrow = columns < 100;
            bool wide = columns >= 128;
            for (const char* label : {"Cluster:", "Local/Rem:", "FileClass:"})
                EXPECT_EQ(info.find(label) != std::string::npos, !narrow) << label << " at " << columns;
            for (const char* label : {"Date:", "Time:"})
                EXPECT_EQ(info.find(label) != std::string::npos, wide) << label << " at " << columns;
            // The mask field, right-aligned in its twelve cells.
            int o = narrow ? 0 : wide ? 2 : 0;
            // Gives column 67 at 80 columns, 86 at 100 and 88 at 132.
            int mask_field = (narrow ? 67 : 86) + o;
            EXPECT_EQ(machine::text_at(mask_field, 3, 12), "        *.* ") << columns;
        });
    }
}

// 99 columns cannot hold the 100-wide panel: the narrow one stands centred,
// and no frame piece falls off the right edge onto the next row.
TEST(layout_screen, a_99_column_screen_shows_the_narrow_panel_whole_and_centred) {
    run_scenario([](const scratch_directory& scratch) {
        ASSERT_TRUE(start_torv(screen_of(scratch, 99)));
        // 99 - 80 leaves 19 spare columns: 9 on the left and 10 on the right, so the panel spans
        // columns 9 to 88.
        constexpr int left = 9, right = 88, bottom = 22;
        EXPECT_EQ(machine::character_at(left, 0), 0xC9);
        EXPECT_EQ(machine::character_at(right, 0), 0xBB);
        EXPECT_EQ(machine::character_at(left, 4), 0xCC);
        EXPECT_EQ(machine::character_at(right, 4), 0xB9);
        EXPECT_EQ(machine::character_at(left, bottom), 0xC8);
        EXPECT_EQ(machine::character_at(right, bottom), 0xBC);
        for (int row = 0; row <= bottom; ++row) {
            SCOPED_TRACE(row);
            // These three rows hold the corners and junctions checked above instead of plain
            // verticals.
            if (row != 0 && row != 4 && row != bottom) {
                EXPECT_EQ(machine::character_at(left, row), 0xBA);
                EXPECT_EQ(machine::character_at(right, row), 0xBA);
            }
            // Both margins must be blank in each row, as a piece that wrapped past the right edge
            // would land in the next row's left margin.
            EXPECT_EQ(machine::text_at(0, row, left), std::string(left, ' '));
            EXPECT_EQ(machine::text_at(right + 1, row, 99 - right - 1), std::string(99 - right - 1, ' '));
        }
        // The label row moves with the panel: column 2 becomes 11.
        EXPECT_EQ(machine::text_at(left + 2, 24, 5), "T-Cat");
    });
}

}  // namespace

// The three screen layouts, the key-label row and the mask field.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/core_state.h"
#include "panel/file_entries.h"
#include "panel/layout.h"
#include "panel/sort.h"
#include "recording_pc.h"
#include "screen/video.h"
#include "settings/settings_block.h"

namespace {

using field = uint16_t screen_layout_record::*;

// Every fixed place of the screen before the centring offset, by layout;
// 0 where the layout does not show the element.
struct place {
    const char* name;
    field member;
    uint16_t narrow, medium, wide;
    // Only columns move with the centring offset; rows and widths keep the table's number. At 132
    // columns the date goes from 106 to 108 while its row stays 1.
    bool is_column;
};

const place places[] = {
    {"frame right edge", &screen_layout_record::frame_right, 79, 99, 127, true},
    {"banner", &screen_layout_record::banner_column, 7, 20, 35, true},
    {"date", &screen_layout_record::date_column, 58, 78, 106, true},
    {"date row", &screen_layout_record::date_row, 0, 0, 1, false},
    {"time", &screen_layout_record::time_column, 68, 88, 106, true},
    {"time row", &screen_layout_record::time_row, 0, 0, 2, false},
    {"hint", &screen_layout_record::hint_column, 12, 20, 40, true},
    {"Total label", &screen_layout_record::total_label_column, 1, 1, 1, true},
    {"total value", &screen_layout_record::total_value_column, 9, 9, 9, true},
    {"Free label", &screen_layout_record::free_label_column, 22, 22, 22, true},
    {"free value", &screen_layout_record::free_value_column, 28, 28, 28, true},
    {"Used label", &screen_layout_record::used_label_column, 41, 41, 41, true},
    {"used value", &screen_layout_record::used_value_column, 47, 47, 47, true},
    {"Cluster label", &screen_layout_record::cluster_label_column, 0, 62, 62, true},
    {"cluster value", &screen_layout_record::cluster_value_column, 0, 72, 72, true},
    {"cluster width", &screen_layout_record::cluster_value_width, 0, 6, 6, false},
    {"Marked Files label", &screen_layout_record::marked_label_column, 61, 80, 80, true},
    {"marked count", &screen_layout_record::marked_value_column, 74, 93, 93, true},
    {"Date label", &screen_layout_record::date_label_column, 0, 0, 100, true},
    {"Path label", &screen_layout_record::path_label_column, 1, 1, 1, true},
    {"path field", &screen_layout_record::path_value_column, 9, 9, 9, true},
    {"Local/Rem label", &screen_layout_record::local_label_column, 0, 62, 62, true},
    {"local value", &screen_layout_record::local_value_column, 0, 73, 73, true},
    {"Bytes label", &screen_layout_record::bytes_label_column, 61, 80, 80, true},
    {"marked bytes", &screen_layout_record::bytes_value_column, 68, 87, 87, true},
    {"Time label", &screen_layout_record::time_label_column, 0, 0, 100, true},
    {"File label", &screen_layout_record::file_label_column, 1, 1, 1, true},
    {"cursor-entry field", &screen_layout_record::file_value_column, 9, 9, 9, true},
    {"FileClass label", &screen_layout_record::file_class_label_column, 0, 62, 62, true},
    {"file class value", &screen_layout_record::file_class_value_column, 0, 73, 73, true},
    {"file class width", &screen_layout_record::file_class_value_width, 0, 3, 3, false},
    {"Mask label", &screen_layout_record::mask_label_column, 61, 80, 80, true},
    {"mask field", &screen_layout_record::mask_value_column, 67, 86, 86, true},
    {"page row", &screen_layout_record::page_row, 4, 4, 3, false},
    {"page label", &screen_layout_record::page_label_column, 60, 79, 100, true},
    {"page separator", &screen_layout_record::page_separator_column, 67, 86, 107, true},
    {"page number", &screen_layout_record::page_number_column, 67, 86, 107, true},
    {"number of pages", &screen_layout_record::page_count_column, 72, 91, 112, true},
    {"blank panel", &screen_layout_record::blank_panel_column, 0, 0, 115, true},
    {"blank panel width", &screen_layout_record::blank_panel_width, 0, 0, 12, false},
    {"free-space note", &screen_layout_record::note_column, 22, 22, 22, true},
    {"note number", &screen_layout_record::note_value_column, 35, 35, 35, true},
    {"sort indicator", &screen_layout_record::sort_indicator_column, 78, 98, 124, true},
    {"popup centre", &screen_layout_record::popup_centre_column, 40, 50, 64, true},
};

// One line per layout kind. The labels stand in three groups of four: 6, 7 or 8 columns apart
// within a group, and 8, 12 or 19 from the last of one group to the first of the next.
const uint16_t key_columns[3][12] = {
    {2, 8, 14, 20, 28, 34, 40, 46, 54, 60, 66, 72},
    {4, 11, 18, 25, 37, 44, 51, 58, 70, 77, 84, 91},
    {6, 14, 22, 30, 49, 57, 65, 73, 92, 100, 108, 116},
};

// compute_layout takes no arguments and works from these two globals, so they must be set before
// the call.
void lay_out(uint16_t columns, uint16_t rows) {
    screen_columns = columns;
    screen_rows = rows;
    compute_layout();
}

TEST(layout, every_place_of_the_three_layouts_centred_in_the_screen) {
    struct width_case {
        uint16_t columns, kind, offset;
    };
    // The offset is half the spare width, rounded down, over the layout's own 80, 100 or 128
    // columns: 83 gives 3 / 2 = 1 and 127 gives 27 / 2 = 13. The pairs 99 and 100, 127 and 128
    // stand on either side of a change of layout.
    const width_case widths[] = {{80, 0, 0}, {81, 0, 0},  {83, 0, 1},   {90, 0, 5},  {98, 0, 9},
                                 {99, 0, 9}, {100, 1, 0}, {127, 1, 13}, {128, 2, 0}, {132, 2, 2}};
    for (const width_case& w : widths) {
        SCOPED_TRACE(std::to_string(w.columns) + " columns");
        lay_out(w.columns, 25);
        EXPECT_EQ(screen_layout.kind, w.kind);
        EXPECT_EQ(screen_layout.offset, w.offset);
        // Checked apart from the table because its base is 0: the left edge moves with the offset,
        // while a 0 column in the table stays 0.
        EXPECT_EQ(screen_layout.frame_left, w.offset);
        for (const place& p : places) {
            uint16_t base = w.kind == 0 ? p.narrow : w.kind == 1 ? p.medium : p.wide;
            // A column of 0 means not shown and must not be shifted. At 90 columns, offset 5, the
            // date stands at 58 + 5 = 63 but the Cluster label stays at 0.
            uint16_t expected = p.is_column && base != 0 ? base + w.offset : base;
            EXPECT_EQ(screen_layout.*p.member, expected) << p.name;
        }
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(screen_layout.key_label_column[i], key_columns[w.kind][i] + w.offset) << "label " << i;
    }
}

TEST(layout, the_rows_follow_the_screen_height) {
    lay_out(80, 25);
    EXPECT_EQ(screen_layout.rows, 25);
    EXPECT_EQ(screen_layout.list_top_row, 5);
    EXPECT_EQ(screen_layout.list_bottom_row, 21);
    // Both ends count: 21 - 5 + 1 = 17. The last list row is the number of rows less 4, so 50 rows
    // give 46, and 46 - 5 + 1 = 42.
    EXPECT_EQ(screen_layout.list_rows, 17);
    EXPECT_EQ(screen_layout.bottom_edge_row, 22);
    EXPECT_EQ(screen_layout.message_row, 23);
    EXPECT_EQ(screen_layout.label_row, 24);
    lay_out(132, 50);
    EXPECT_EQ(screen_layout.list_bottom_row, 46);
    EXPECT_EQ(screen_layout.list_rows, 42);
    EXPECT_EQ(screen_layout.label_row, 49);
}

// The drawing routines on the host's text buffer.
class layout_drawing : public testing::Test {
protected:
    void SetUp() override {
        uint16_t columns, rows, status, dbcs;
        query_display(columns, rows, status, dbcs, 0);
        settings_load();
        // Sets 80 by 25 whatever query_display reported, so that the fixed columns and rows in the
        // tests hold.
        lay_out(80, 25);
        shift_state = 0;
        sort_key = 3;
        mask_selector = 5;
    }
    // These globals outlive the fixture, so they go back to the values SetUp gives them before
    // tests of other fixtures run.
    void TearDown() override {
        shift_state = 0;
        sort_key = 3;
        mask_selector = 5;
    }
    static std::string text(int column, int row, int length) {
        std::string s;
        for (int i = 0; i < length; ++i)
            s.push_back(static_cast<char>(cell_character(column + i, row)));
        return s;
    }
    // The label row as its twelve labels and their attributes.
    static std::string labels_shown() {
        std::string s;
        // Row 24 is the label row of a 25-row screen only, and the columns come from
        // screen_layout, so lay_out must have run. The result holds the texts alone; colours are
        // read through label_attribute.
        for (int i = 0; i < 12; ++i)
            s += text(screen_layout.key_label_column[i], 24, 5) + "|";
        return s;
    }
    static int label_attribute(int i) { return cell_attribute(screen_layout.key_label_column[i], 24); }
    recording_pc pc;
};

// Each label is exactly five cells, blanks included, then the bar that labels_shown adds. Its
// place in the row, counted from 0, is the number draw_key_labels takes for the highlight: 6 is
// *.C.
constexpr const char* upper_row = "T-Cat|B-Cat|L-Spl|S-Spl|WCard| *.* | *.C |*.ASM| *.H |*.LOG|*.LZH|*.ZIP|";
constexpr const char* lower_row = "Logds|Sort |View |Edit |BinEd|Copy |mdCpy| Del |Renam| dos |Mkdir|dispS|";

TEST_F(layout_drawing, the_upper_row_highlights_the_active_mask) {
    draw_key_labels(6);
    EXPECT_EQ(labels_shown(), upper_row);
    for (int i = 0; i < 12; ++i) {
        for (int cell = 0; cell < 5; ++cell)
            EXPECT_EQ(cell_attribute(screen_layout.key_label_column[i] + cell, 24), i == 6 ? 0x20 : 0x30)
                << "label " << i;
    }
}

TEST_F(layout_drawing, shift_alone_shows_the_lower_row_without_highlight_other_modifiers_do_not) {
    shift_state = 1;
    draw_key_labels(6);
    EXPECT_EQ(labels_shown(), lower_row);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(label_attribute(i), 0x30) << "label " << i;
    // The lower row needs a shift state of exactly 1: 5 and 9 have bit 0 set too, yet they show
    // the upper row.
    for (uint16_t state : {0, 4, 5, 9, 8}) {
        shift_state = state;
        draw_key_labels(6);
        EXPECT_EQ(labels_shown(), upper_row) << "shift state " << state;
        EXPECT_EQ(label_attribute(6), 0x20) << "shift state " << state;
    }
}

TEST_F(layout_drawing, the_sort_indicator_shows_while_a_sort_order_is_in_force) {
    draw_key_labels(5);
    EXPECT_EQ(cell_character(78, 24), 0);  // no sorting: the cell is not written
    sort_key = 0;
    draw_key_labels(5);
    EXPECT_EQ(cell_character(78, 24), 'S');
    EXPECT_EQ(cell_attribute(78, 24), 0x52);
}

TEST_F(layout_drawing, a_short_label_leaves_the_rest_of_its_cells_as_they_were) {
    shift_state = 1;
    draw_key_labels(5);
    // The literal is five characters and its own null, six bytes. Drawing stops at the null after
    // AB, so the last three cells keep the Cpy of the lower row's mdCpy.
    std::memcpy(settings_block.key_labels[6], "AB\0\0\0", 6);
    shift_state = 0;
    draw_key_labels(5);
    EXPECT_EQ(text(screen_layout.key_label_column[6], 24, 5), "ABCpy");
}

TEST_F(layout_drawing, a_shifted_command_label_lights_up_only_while_a_modifier_is_down) {
    shift_state = 1;
    draw_key_labels(5);
    // No redraw here: the lower row stays on the screen while the shift state drops to 0, and the
    // next call must leave label 5 in its plain colour.
    shift_state = 0;
    highlight_shift_label(5);
    EXPECT_EQ(label_attribute(5), 0x30);
    shift_state = 1;
    highlight_shift_label(5);
    EXPECT_EQ(text(screen_layout.key_label_column[5], 24, 5), "Copy ");
    EXPECT_EQ(label_attribute(5), 0x20);
    EXPECT_EQ(label_attribute(4), 0x30);
}

TEST_F(layout_drawing, the_mask_field_is_blanked_and_the_mask_right_aligned) {
    // Fills the field's twelve cells, columns 67 to 78, so that a cell left unblanked shows up as
    // an x.
    put_text(67, 3, 0x07, "xxxxxxxxxxxx", 0);
    mask_selector = 6;
    draw_mask_field();
    // The mask appears as its five-cell label, blanks included, so it starts at 67 + 12 - 5 = 74
    // and ends in a blank. Columns 67 to 73 are the empty part of the field and keep the other
    // colour.
    EXPECT_EQ(text(67, 3, 12), "        *.C ");
    EXPECT_EQ(cell_attribute(67, 3), 0x57);
    EXPECT_EQ(cell_attribute(73, 3), 0x57);
    EXPECT_EQ(cell_attribute(74, 3), 0x56);

    // Selector 4 is the wild card, shown as name, dot and extension. AB*.TXT has seven characters,
    // so five blanks come before it.
    mask_selector = 4;
    std::strcpy(wild_name_mask, "AB*");
    std::strcpy(wild_ext_mask, "TXT");
    draw_mask_field();
    EXPECT_EQ(text(67, 3, 12), "     AB*.TXT");
    EXPECT_EQ(cell_attribute(78, 3), 0x56);
    // The longest wild card fills the field exactly and nothing beyond it.
    std::strcpy(wild_name_mask, "ABCDEFGH");
    draw_mask_field();
    EXPECT_EQ(text(67, 3, 12), "ABCDEFGH.TXT");
    EXPECT_EQ(cell_character(79, 3), 0);
    // TearDown leaves the two masks alone, so the test puts them back for those that follow.
    std::strcpy(wild_name_mask, "*");
    std::strcpy(wild_ext_mask, "*");
}

TEST_F(layout_drawing, a_wider_screen_moves_the_label_row_with_the_panel) {
    // Must come before query_display, which reports this width; lay_out then replaces the 80
    // columns from SetUp.
    pc.columns = 132;
    uint16_t columns, rows, status, dbcs;
    query_display(columns, rows, status, dbcs, 0);
    lay_out(columns, rows);
    draw_key_labels(11);
    // The offset, (132 - 128) / 2 = 2, plus the wide layout's own column: 6 for the first label,
    // 116 for the last.
    EXPECT_EQ(text(2 + 6, 24, 5), "T-Cat");
    EXPECT_EQ(text(2 + 116, 24, 5), "*.ZIP");
    EXPECT_EQ(cell_attribute(2 + 116, 24), 0x20);
}

}  // namespace

// The settings menu: the present values shown on a working copy, moves that
// wrap around, Enter storing, Esc discarding, and the two options whose
// change needs more than a new value.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/core_state.h"
#include "panel/file_entries.h"
#include "panel/layout.h"
#include "panel/marks.h"
#include "panel/sort.h"
#include "panel_scenario.h"
#include "screen/keyboard.h"
#include "settings/settings_block.h"

namespace {

using namespace panel_scenario;

constexpr int lines = 10;

// The inner corner of the 30 x 13 window.
struct menu_origin {
    int x;
    int y;
};
menu_origin origin() {
    int top = (screen_layout.rows + 4) / 2 - 13 / 2 - 1;
    return {screen_layout.popup_centre_column - 15, top + 1};
}

int line_row(int line) {
    return origin().y + 3 + line;
}

// 0 when the first text of a line is highlighted, 1 the second, -1 neither.
int highlighted(int line) {
    uint8_t select = static_cast<uint8_t>(settings_block.attr_popup_select);
    uint8_t item = static_cast<uint8_t>(settings_block.attr_popup_item);
    uint8_t first = machine::attribute_at(origin().x + 20, line_row(line));
    uint8_t second = machine::attribute_at(origin().x + 25, line_row(line));
    if (first == select && second == item) return 0;
    if (first == item && second == select) return 1;
    return -1;
}

struct option_words {
    uint16_t verify, stepwise, preserve, delete_yes, delete_all, mark, country, kilo, eol;
    int16_t sort_dir;
    bool operator==(const option_words&) const = default;
};
option_words options_now() {
    const settings_block_layout& b = settings_block;
    return {b.opt_verify_copy,    b.opt_stepwise_asking, b.opt_preserve_attrib, b.opt_delete_yes,
            b.opt_delete_all_yes, b.opt_mark_symbol,     b.opt_country_mode,    b.opt_kilo_1024,
            b.opt_eol_char,       b.opt_sort_dir_last};
}

// Opens the menu, switches one line with key and applies it with Enter.
void switch_line(int line, uint16_t key_code) {
    press_and_wait('a');
    for (int i = 0; i < line; ++i)
        press_and_wait(key::down);
    press_and_wait(key_code);
    press_and_wait(key::enter);
}

// Files A.TXT to T.TXT in c/sub, the cursor's start there being "..".
machine::options twenty_files(const scratch_directory& scratch) {
    for (char c = 'a'; c <= 't'; ++c)
        scratch.write(std::string("c/sub/") + c + ".txt", "x");
    return drive_c(scratch, "sub");
}

TEST(settings_menu, shows_the_present_values_and_wraps_around) {
    run_scenario([](const scratch_directory& scratch) {
        ASSERT_TRUE(start_torv(drive_c(scratch)));
        uint16_t user_shape = machine::cursor_shape();
        press_and_wait('a');
        menu_origin at = origin();
        EXPECT_EQ(machine::text_at(at.x + 2, at.y, 24), "Use Cursor Key to Change");
        EXPECT_EQ(machine::text_at(at.x + 2, at.y + 1, 23), "Ret to Go, ESC to Abort");
        const char* labels[lines] = {
            "Verify Copy",   "Stepwise Asking", "Preserve Attrib",  "Delete YES/NO",  "Delete All YES/NO",
            "Sort Dir Last", "Country Mode",    "File Mark symbol", "1K = 1024/1000", "End of Line Char"};
        const char* texts[lines][2] = {{"YES", "NO "},   {"YES", "NO "}, {"YES", "NO "},   {"YES", "NO "},
                                       {"YES", "NO "},   {"YES", "NO "}, {"Auto", "Engl"}, {"*  ", "Num"},
                                       {"1024", "1000"}, {"LF", "CR"}};
        const int defaults[lines] = {0, 1, 1, 0, 1, 0, 0, 0, 0, 0};
        for (int line = 0; line < lines; ++line) {
            EXPECT_EQ(machine::text_at(at.x + 2, line_row(line), std::string(labels[line]).size()),
                      labels[line]);
            EXPECT_EQ(machine::text_at(at.x + 20, line_row(line), std::string(texts[line][0]).size()),
                      texts[line][0]);
            EXPECT_EQ(machine::text_at(at.x + 25, line_row(line), std::string(texts[line][1]).size()),
                      texts[line][1]);
            EXPECT_EQ(highlighted(line), defaults[line]) << labels[line];
        }
        // On the "YES" of "Verify Copy", in the tall shape.
        EXPECT_EQ(machine::cursor_column(), at.x + 20);
        EXPECT_EQ(machine::cursor_row(), line_row(0));
        EXPECT_TRUE(machine::cursor_visible());
        EXPECT_LT(machine::cursor_shape() >> 8, user_shape >> 8);

        press_and_wait(key::up);
        EXPECT_EQ(machine::cursor_row(), line_row(9));
        press_and_wait(key::ctrl_x);
        EXPECT_EQ(machine::cursor_row(), line_row(0));
        press_and_wait(key::down);
        EXPECT_EQ(machine::cursor_row(), line_row(1));
        EXPECT_EQ(machine::cursor_column(), at.x + 25) << "on the NO of Stepwise Asking";
        press_and_wait(key::ctrl_e);
        press_and_wait(key::ctrl_e);
        EXPECT_EQ(machine::cursor_row(), line_row(9));
        press_and_wait('x');  // any other key does nothing
        EXPECT_EQ(machine::cursor_row(), line_row(9));
        EXPECT_EQ(machine::text_at(at.x + 2, at.y, 24), "Use Cursor Key to Change");
    });
}

TEST(settings_menu, esc_keeps_every_option_and_beeps) {
    run_scenario([](const scratch_directory& scratch) {
        ASSERT_TRUE(start_torv(drive_c(scratch)));
        option_words before = options_now();
        std::string covered_row = machine::row_text(line_row(0));
        press_and_wait('a');
        for (int line = 0; line < lines; ++line) {
            press_and_wait(line % 2 == 0 ? key::right : key::left);
            press_and_wait(key::down);
        }
        EXPECT_EQ(highlighted(0), 1) << "the working copy changed";
        int beeps = machine::beeps();
        press_and_wait(key::esc);
        EXPECT_EQ(machine::beeps() - beeps, 1);
        EXPECT_TRUE(options_now() == before);
        EXPECT_EQ(machine::row_text(line_row(0)), covered_row) << "the window is gone";
        EXPECT_FALSE(machine::cursor_visible());
        EXPECT_FALSE(machine::ended());
    });
}

TEST(settings_menu, enter_stores_the_working_copy) {
    run_scenario([](const scratch_directory& scratch) {
        ASSERT_TRUE(start_torv(twenty_files(scratch)));
        cursor_onto(index_of("C.TXT"));
        press_and_wait(key::space);
        int cursor = cursor_index;
        // Each key of a pair on its line: Right and Ctrl-D switch off, Left
        // and Ctrl-S on; Left on a line already on changes nothing.
        const uint16_t keys[lines] = {key::right, key::ctrl_s, key::left, key::ctrl_d, key::ctrl_s,
                                      0,          0,           0,         key::right,  key::ctrl_d};
        press_and_wait('A');
        for (int line = 0; line < lines; ++line) {
            if (keys[line] != 0) press_and_wait(keys[line]);
            press_and_wait(key::down);
        }
        int beeps = machine::beeps();
        press_and_wait(key::enter);
        EXPECT_EQ(machine::beeps(), beeps);
        option_words after = options_now();
        option_words expected = {0, 1, 1, 0, 1, 1, 1, 0, 0, -1};
        EXPECT_TRUE(after == expected);
        // Neither the directory order nor the country mode changed: the
        // panel stays as it was, marks and cursor included.
        EXPECT_EQ(marked_count, 1);
        EXPECT_EQ(cursor_index, cursor);
    });
}

TEST(settings_menu, sort_dir_last_off_puts_directories_first_at_once_keeping_the_marks) {
    run_scenario([](const scratch_directory& scratch) {
        for (const char* name : {"c/sub/a.txt", "c/sub/m.txt", "c/sub/z.txt"})
            scratch.write(name, "x");
        scratch.make("c/sub/bdir");
        scratch.make("c/sub/ydir");
        ASSERT_TRUE(start_torv(drive_c(scratch, "sub")));
        sort_key = sort_by::name;
        redraw_level = 3;
        machine::wait_idle();
        EXPECT_EQ(directory_entries(),
                  (std::vector<std::string>{".", "..", "A.TXT", "M.TXT", "Z.TXT", "BDIR", "YDIR"}));
        cursor_onto(index_of("M.TXT"));
        press_and_wait(key::tab);
        // A file that appears now shows only when the directory is read.
        scratch.write("c/sub/new.txt", "x");

        switch_line(5, key::right);
        EXPECT_EQ(settings_block.opt_sort_dir_last, 1);
        EXPECT_EQ(directory_entries(),
                  (std::vector<std::string>{".", "..", "BDIR", "YDIR", "A.TXT", "M.TXT", "Z.TXT"}));
        EXPECT_EQ(marked_count, 1);
        EXPECT_EQ(entry_table[index_of("M.TXT")].mark, 0);
        cell first = long_cell(index_of("BDIR"));
        EXPECT_EQ(machine::text_at(first.column, first.row, 4), "BDIR") << "drawn in the new order";
    });
}

TEST(settings_menu, the_mark_form_changes_at_once_only_where_the_window_was) {
    run_scenario([](const scratch_directory& scratch) {
        ASSERT_TRUE(start_torv(twenty_files(scratch)));
        // One file on a row under the window, one in the second column on
        // the first list row, above it; the bar ends under the window.
        const int under_index = 8;
        const int above_index = list_rows;
        for (int index : {above_index, under_index}) {
            ASSERT_TRUE(is_plain_file(index));
            while (cursor_index != index)
                press_and_wait(cursor_index < index ? key::down : key::up);
            press_and_wait(key::tab);
        }
        cell under = long_cell(under_index);
        cell above = long_cell(above_index);
        int window_top = origin().y - 1;
        ASSERT_GE(under.row, window_top);
        ASSERT_LT(above.row, window_top);
        switch_line(7, key::right);
        EXPECT_EQ(settings_block.opt_mark_symbol, 0);
        EXPECT_EQ(machine::text_at(under.column - 2, under.row, 2), " 1");
        EXPECT_EQ(machine::text_at(above.column - 2, above.row, 2), " *");
        EXPECT_EQ(marked_count, 2);
    });
}

TEST(settings_menu, a_new_country_mode_measures_the_screen_again_and_starts_over) {
    run_scenario([](const scratch_directory& scratch) {
        // A double-byte machine whose display driver keeps the bottom row.
        machine::options o = twenty_files(scratch);
        o.double_byte = true;
        o.shift_status_line = 0x0000;
        ASSERT_TRUE(start_torv(o));
        ASSERT_EQ(screen_dbcs, 1);
        ASSERT_EQ(screen_rows, 24);
        uint8_t dbcs_corner = machine::character_at(screen_layout.frame_left, 0);
        cursor_onto(index_of("E.TXT"));
        press_and_wait(key::space);
        ASSERT_EQ(marked_count, 1);

        switch_line(6, key::right);
        EXPECT_EQ(settings_block.opt_country_mode, 0);
        EXPECT_EQ(screen_dbcs, 0);
        EXPECT_EQ(screen_rows, 25);
        EXPECT_EQ(screen_layout.label_row, 24);
        EXPECT_NE(machine::character_at(screen_layout.frame_left, 0), dbcs_corner);
        EXPECT_EQ(machine::character_at(screen_layout.frame_left, 0), 0xC9);
        EXPECT_EQ(marked_count, 0);
        EXPECT_EQ(cursor_index, drive_entry_count + 1) << "back on ..";
        // The shape the display query kept as the user's is a visible one.
        press_and_wait('a');
        EXPECT_TRUE(machine::cursor_visible());
        press_and_wait(key::esc);
    });
}

}  // namespace

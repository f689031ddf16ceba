// Popup windows and the choice menu on the test machine. A small driver
// runs in place of the program's main loop: it lays out the screen, shows a
// list, and opens and closes windows when the test types a key.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/core_state.h"
#include "core/screen_handover.h"
#include "panel/covered_rows.h"
#include "panel/file_entries.h"
#include "panel/file_list.h"
#include "panel/layout.h"
#include "platform/dos.h"
#include "platform/host/pc_machine.h"
#include "scenario.h"
#include "screen/keyboard.h"
#include "screen/popup.h"
#include "screen/video.h"
#include "settings/settings_block.h"

namespace {

// Checks where popup windows and the choice menu stand, what they draw and what their closing
// repaints. Each test hands start_driver its steps, which are kept here and run by driver() on the
// booted machine until they stop for a key. The test body then reads the screen, presses a key and
// waits for idle before it reads again, so its presses must match the waits in the steps in number
// and order. Results come back through static variables that both sides can reach.
std::function<void()> script;
uint16_t country_mode = 0;

// Spins while poll_key gives 0, which stands for no key yet. The callers here drop the returned
// code, so whichever key arrives moves the steps on.
uint16_t wait_for_key() {
    uint16_t extended = 0;
    uint16_t flags = 0;
    uint16_t key_code = 0;
    while ((key_code = poll_key(extended, flags)) == 0) {
    }
    return key_code;
}

void driver() {
    start_text_screen(country_mode);
    // The panel's repaint, registered as start-up does.
    set_popup_repaint(repaint_covered_rows);
    script();
    // Keys are still taken after the last step, so driver() never returns and the final screen
    // stays up for the test to read.
    for (;;)
        (void)wait_for_key();
}

// 24 rows are what a double-byte machine leaves when its display driver
// keeps the bottom row of 25 for its status line.
bool start_driver(const scratch_directory& scratch, uint16_t rows, std::function<void()> steps) {
    // Only rows == 24 changes the options; another value leaves the machine's default screen, so a
    // test that depends on the row count has to check screen_rows itself. A failed power-on is
    // recorded and gives false, which the callers turn into a stop with ASSERT_TRUE.
    machine::options o;
    if (rows == 24) {
        o.double_byte = true;
        o.shift_status_line = 0x0000;
        country_mode = 1;
    }
    o.drives = "C=" + scratch.make("c");
    o.start_directory = scratch.at("c");
    std::string error;
    if (!machine::power_on(o, error)) {
        ADD_FAILURE() << error;
        return false;
    }
    // driver() takes no arguments, so script, like country_mode above, must be set before boot
    // starts it.
    script = std::move(steps);
    machine::boot(driver);
    return true;
}

// count plain files FILE0000.TXT ... in the long format, cursor on entry 0.
void show_list(int count) {
    drive_entry_count = 0;
    entry_count = static_cast<int16_t>(count);
    for (int i = 0; i < count; ++i) {
        file_entry& e = entry_table[i];
        e = {};
        // The remainder keeps the number to four digits and the name to eight characters: entry 59
        // becomes FILE0059.
        std::snprintf(e.name, sizeof e.name, "FILE%04d", i % 10000);
        // The fourth byte copied is the terminating null.
        std::memcpy(e.ext, "TXT", 4);
        e.attr = dos_attr::archive;
        // A different size for each entry makes the rows differ by more than their names, so a row
        // repainted from the wrong entry shows.
        e.size = static_cast<uint32_t>(1000 + i);
        e.mark = -1;
    }
    display_mode = list_format::long_format;
    // Neither this call nor draw_page is given the counts or the format, so the globals are filled
    // in first.
    compute_list_geometry();
    cursor_index = 0;
    draw_page(0, force_redraw);
    draw_cursor_line(0, page_switch, with_bar);
}

// The frame pieces: code page 437's double lines, or the DOS/V driver's.
struct frame_pieces {
    uint8_t top_left, top_right, bottom_left, bottom_right, horizontal;
};
constexpr frame_pieces single_byte_frame = {0xC9, 0xBB, 0xC8, 0xBC, 0xCD};
constexpr frame_pieces double_byte_frame = {0x01, 0x02, 0x03, 0x04, 0x06};
const frame_pieces& frame_for(uint16_t rows) {
    return rows == 24 ? double_byte_frame : single_byte_frame;
}

// Width and height count the inner area, the other four are the frame around it. Width 30 between
// columns 24 and 55 leaves 25 to 54. The rows follow from a first inner row of 14 - height / 2:
// height 8 gives 10, so the frame stands on rows 9 and 18.
struct window_case {
    int width, height;
    int top, bottom;  // frame rows
    int left, right;  // frame columns
};

// first_column and first_row are what popup_open reported: the first cell inside the frame, one
// right of and one below its top left corner.
void expect_window(const window_case& w, const frame_pieces& f, int first_column, int first_row) {
    EXPECT_EQ(machine::character_at(w.left, w.top), f.top_left);
    EXPECT_EQ(machine::character_at(w.right, w.top), f.top_right);
    EXPECT_EQ(machine::character_at(w.left, w.bottom), f.bottom_left);
    EXPECT_EQ(machine::character_at(w.right, w.bottom), f.bottom_right);
    EXPECT_EQ(first_column, w.left + 1);
    EXPECT_EQ(first_row, w.top + 1);
    auto text_attribute = static_cast<uint8_t>(settings_block.attr_popup_text);
    EXPECT_EQ(machine::text_at(w.left + 1, w.top + 1, w.width), std::string(w.width, ' '));
    // Two opposite corners of the inner area stand for all of it. With height 1 both lie on the
    // same row, at its two ends.
    EXPECT_EQ(machine::attribute_at(w.left + 1, w.bottom - 1), text_attribute);
    EXPECT_EQ(machine::attribute_at(w.right - 1, w.top + 1), text_attribute);
    EXPECT_TRUE(machine::cursor_visible());
}

// Opens the windows one after the other on a single machine, in the order of the table.
void check_windows(uint16_t rows, const std::vector<window_case>& cases) {
    run_scenario([rows, cases](const scratch_directory& scratch) {
        static int first_column = -1, first_row = -1;
        ASSERT_TRUE(start_driver(scratch, rows, [cases] {
            for (const window_case& w : cases) {
                // The two positions are static, so the steps write them without a capture and the
                // test body reads the same variables.
                popup_open(w.width, w.height, first_column, first_row);
                (void)wait_for_key();
                popup_close(w.height);
            }
        }));
        for (const window_case& w : cases) {
            SCOPED_TRACE(std::to_string(rows) + " rows, " + std::to_string(w.width) + " x " +
                         std::to_string(w.height));
            ASSERT_EQ(screen_rows, rows) << "the rows the program may use";
            expect_window(w, frame_for(rows), first_column, first_row);
            // One key closes this window and lets the steps open the next, so after the wait the
            // loop's next case is already on the screen. After the last case nothing opens, which
            // is why the cursor can be checked below.
            machine::press(key::enter);
            machine::wait_idle();
        }
        EXPECT_FALSE(machine::cursor_visible()) << "closing hides the cursor";
    });
}

TEST(popup, window_rows_and_columns_on_25_rows) {
    check_windows(25, {
                          {30, 1, 13, 15, 24, 55},
                          {30, 8, 9, 18, 24, 55},
                          {30, 11, 8, 20, 24, 55},
                          {30, 13, 7, 21, 24, 55},
                          {70, 1, 13, 15, 4, 75},
                      });
}

// (R + 4) / 2 is the same for 24 and 25 rows: the windows stand where
// they do on 25 rows, and the tallest reaches the bottom frame edge.
TEST(popup, window_rows_on_24_rows) {
    check_windows(24, {
                          {30, 1, 13, 15, 24, 55},
                          {30, 13, 7, 21, 24, 55},
                      });
}

struct cell {
    uint8_t character, attribute;
    bool operator==(const cell&) const = default;
};
// Takes characters and attributes together, so a row repainted with the right text in the wrong
// colours still counts as different.
std::vector<cell> row_cells(int row) {
    std::vector<cell> cells;
    for (int column = 0; column < machine::columns(); ++column)
        cells.push_back({machine::character_at(column, row), machine::attribute_at(column, row)});
    return cells;
}

TEST(popup, closing_repaints_exactly_the_covered_rows) {
    run_scenario([](const scratch_directory& scratch) {
        constexpr int height = 8;         // rows 9 to 18 on 25 rows
        constexpr int cursor_entry = 10;  // first column, row 15: under the window
        ASSERT_TRUE(start_driver(scratch, 25, [] {
            show_list(60);
            // Entry 0 is redrawn without the bar before the bar goes to entry 10, so the list
            // shows one bar only, on a row the window will cover.
            draw_cursor_line(0, same_page, no_bar);
            cursor_index = cursor_entry;
            draw_cursor_line(cursor_entry, page_switch, with_bar);
            (void)wait_for_key();
            // Set before the window opens, to the entry that carries the bar: row 15 has to come
            // back with its bar when the window closes.
            saved_cursor = cursor_entry;
            int x = 0, y = 0;
            popup_open(30, height, x, y);
            (void)wait_for_key();
            popup_close(height);
        }));
        // Taken while the steps wait at their first key, with the list drawn and no window open.
        std::vector<std::vector<cell>> before;
        for (int row = 0; row < 25; ++row)
            before.push_back(row_cells(row));
        ASSERT_NE(machine::text_at(0, 15, 80), std::string(80, ' ')) << "the list is drawn";

        machine::press(key::enter);
        machine::wait_idle();
        // A sentinel in the panel's first inner column of every row tells
        // which rows the close touched.
        constexpr uint8_t sentinel = 0xFE;
        // A cell is two bytes, the character first, so column 1 of row 9 is byte (9 * 80 + 1) * 2
        // = 1442. The column lies left of the window's frame at 24, so the sentinel disappears
        // only where the close repaints the row beyond the window itself.
        for (int row = 1; row <= 22; ++row)
            host::screen.cells[(row * 80 + 1) * 2] = sentinel;
        machine::press(key::enter);
        machine::wait_idle();

        for (int row = 1; row <= 22; ++row) {
            if (row >= 9 && row <= 18) {
                EXPECT_TRUE(row_cells(row) == before[row]) << "covered row " << row << " drawn as before";
            } else {
                EXPECT_EQ(machine::character_at(1, row), sentinel) << "row " << row << " left alone";
                // The test itself changed this character, so the saved row gets the same change
                // and the other cells can still be compared.
                before[row][1].character = sentinel;
                EXPECT_TRUE(row_cells(row) == before[row]) << "row " << row;
            }
        }
    });
}

// With height 13 the window's frame takes rows 7 to 21, and row 21 is also where the panel's
// bottom edge belongs.
TEST(popup, a_13_row_window_on_24_rows_gives_the_bottom_frame_edge_back) {
    run_scenario([](const scratch_directory& scratch) {
        ASSERT_TRUE(start_driver(scratch, 24, [] {
            show_list(10);
            saved_cursor = 0;
            int x = 0, y = 0;
            popup_open(30, 13, x, y);
            (void)wait_for_key();
            popup_close(13);
        }));
        ASSERT_EQ(screen_rows, 24);
        const frame_pieces& f = frame_for(24);
        // Column 10 is outside the window, which spans 24 to 55. show_list draws no edge there, so
        // one found after the close was drawn by the close.
        EXPECT_NE(machine::character_at(10, 21), f.horizontal) << "no edge before the close";
        machine::press(key::enter);
        machine::wait_idle();
        auto frame_attribute = static_cast<uint8_t>(settings_block.attr_frame);
        for (int column = 1; column <= 78; ++column) {
            ASSERT_EQ(machine::character_at(column, 21), f.horizontal) << "column " << column;
            ASSERT_EQ(machine::attribute_at(column, 21), frame_attribute) << "column " << column;
        }
    });
}

// The sort menu's shape: height 8, items from the fourth inner row below
// the hints; on 25 rows its inner area starts at column 25, row 10.
constexpr int menu_x = 25, menu_y = 10;
// Items start at column 29, row 14. The header, two hint lines and an empty row fill rows 10 to
// 13, and the four items end on row 17, the last inner row for height 8.
constexpr int item_column = menu_x + 4, first_item_row = menu_y + 4;
const char* const menu_items[4] = {"Sort by File Name", "Sort by File Extension", "Sort by Time Stamp",
                                   "Quit Sortting Display"};

// Blocks in choice_menu until Enter or Esc, then passes on its answer: the index of the selected
// item, or -1 for Esc.
int run_menu() {
    const menu_header_line header = {0, 2, static_cast<uint8_t>(settings_block.attr_popup_text),
                                     "Choose File Sort Condition"};
    return choice_menu(8, &header, 1, 1, 4, menu_items);
}

// Finds the selection by colour alone, at the first character of each item. Gives -1 if no item is
// highlighted; a highlight on row 16 alone gives 2.
int selected_item() {
    auto select_attribute = static_cast<uint8_t>(settings_block.attr_popup_select);
    int found = -1;
    for (int item = 0; item < 4; ++item) {
        if (machine::attribute_at(item_column, first_item_row + item) == select_attribute) {
            if (found >= 0) return -2;  // two items drawn as selected
            found = item;
        }
    }
    return found;
}

TEST(choice_menu, draws_its_lines_and_wraps_both_ways) {
    run_scenario([](const scratch_directory& scratch) {
        // -9 is neither an item index nor the -1 of Esc, so a menu that has not returned cannot
        // pass for an answer.
        static int result = -9;
        ASSERT_TRUE(start_driver(scratch, 25, [] {
            show_list(5);
            result = run_menu();
        }));
        EXPECT_EQ(machine::text_at(menu_x + 2, menu_y, 26), "Choose File Sort Condition");
        EXPECT_EQ(machine::text_at(menu_x + 2, menu_y + 1, 24), "Use Cursor Key to Change");
        EXPECT_EQ(machine::text_at(menu_x + 2, menu_y + 2, 23), "Ret to Go, ESC to Abort");
        for (int item = 0; item < 4; ++item)
            EXPECT_EQ(machine::text_at(item_column, first_item_row + item, std::strlen(menu_items[item])),
                      menu_items[item]);
        EXPECT_FALSE(machine::cursor_visible()) << "a menu shows no cursor";
        EXPECT_EQ(selected_item(), 0);

        // Each step starts from the selection the last one left. Up from 0 wraps to 3 and down
        // from 3 to 0; Ctrl-E acts as up and Ctrl-X as down; left, right and a letter change
        // nothing. The last step leaves item 1, which Enter must return.
        struct {
            uint16_t key_code;
            int selected;
        } const steps[] = {
            {key::up, 3},     {key::down, 0}, {key::ctrl_x, 1}, {key::ctrl_e, 0}, {key::ctrl_e, 3},
            {key::ctrl_x, 0}, {key::down, 1}, {key::left, 1},   {key::right, 1},  {'a', 1},
            {key::down, 2},   {key::down, 3}, {key::down, 0},   {key::down, 1},
        };
        for (const auto& step : steps) {
            machine::press(step.key_code);
            machine::wait_idle();
            ASSERT_EQ(selected_item(), step.selected) << "after key " << std::hex << step.key_code;
        }
        machine::press(key::enter);
        machine::wait_idle();
        EXPECT_EQ(result, 1);
        EXPECT_NE(machine::text_at(item_column, first_item_row, 17), menu_items[0]) << "the window is closed";
    });
}

TEST(choice_menu, esc_gives_minus_1_without_a_beep) {
    run_scenario([](const scratch_directory& scratch) {
        static int result = -9;
        ASSERT_TRUE(start_driver(scratch, 25, [] {
            show_list(5);
            result = run_menu();
        }));
        // Moves off item 0 first, so Esc has to give up a changed selection and not return its
        // index, 1.
        machine::press(key::down);
        machine::wait_idle();
        // Counted after the move, so only a beep from Esc would make a difference.
        int beeps = machine::beeps();
        machine::press(key::esc);
        machine::wait_idle();
        EXPECT_EQ(result, -1);
        EXPECT_EQ(machine::beeps(), beeps);
    });
}

}  // namespace

// Cursor and page moves with their wraps and beeps, on an 80 x 25 screen
// (34 entries a page in the long format).
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "core/core_state.h"
#include "panel/file_entries.h"
#include "panel/file_list.h"
#include "panel_scenario.h"
#include "screen/keyboard.h"
#include "settings/settings_block.h"

namespace {

using namespace panel_scenario;

constexpr int c_entry = 2;

// A root of C: with files enough for `entries` entries in all (the three
// drive entries included).
machine::options root_with_entries(const scratch_directory& scratch, int entries) {
    for (int i = 0; i < entries - 3; ++i)
        scratch.write("c/e" + std::to_string(i), "");
    return drive_c(scratch);
}

uint8_t bar_of(uint16_t slot) {
    auto a = static_cast<uint8_t>(slot);
    return static_cast<uint8_t>((a << 4) | (a >> 4));
}

// The bar stands on entry index of the page on the screen, and nowhere else
// on that page.
void expect_bar_on(int index) {
    EXPECT_EQ(cursor_index, index);
    EXPECT_EQ(current_page, index / 34);
    for (int i = (index / 34) * 34; i < entry_count && i < (index / 34 + 1) * 34; ++i) {
        cell c = long_cell(i);
        bool highlighted = machine::attribute_at(c.column, c.row) ==
                           bar_of(i < 3 ? settings_block.attr_special : settings_block.attr_file);
        EXPECT_EQ(highlighted, i == index) << "entry " << i;
    }
    EXPECT_EQ(machine::text_at(67, 4, 2), (index / 34 < 9 ? " " : "") + std::to_string(index / 34 + 1));
}

struct move {
    uint16_t key;
    uint8_t shift;
    int expected;
    int beeps;
};

void run_moves(int start, const move* moves, int count) {
    while (cursor_index != start)
        press_and_wait(key::down);
    for (int i = 0; i < count; ++i) {
        int beeps = machine::beeps();
        press_and_wait(moves[i].key, moves[i].shift);
        SCOPED_TRACE("move " + std::to_string(i));
        expect_bar_on(moves[i].expected);
        EXPECT_EQ(machine::beeps() - beeps, moves[i].beeps);
    }
}

TEST(list_navigation, up_and_down_wrap_around_the_whole_list) {
    run_scenario([](const scratch_directory& scratch) {
        ASSERT_TRUE(start_torv(root_with_entries(scratch, 40)));
        expect_bar_on(c_entry);
        const move moves[] = {
            {key::up, 0, 1, 0},   {key::up, 0, 0, 0},
            {key::up, 0, 39, 0},   // from the first entry to the last
            {key::down, 0, 0, 0},  // and back to the first drive
            {key::down, 0, 1, 0},
        };
        run_moves(c_entry, moves, std::size(moves));
    });
}

TEST(list_navigation, columns_move_by_seventeen_and_beep_at_the_edges) {
    run_scenario([](const scratch_directory& scratch) {
        ASSERT_TRUE(start_torv(root_with_entries(scratch, 80)));
        // Pages 0 (0 to 33), 1 (34 to 67) and 2 (68 to 79).
        const move moves[] = {
            {key::left, 0, 5, 1},                            // the first column: beep, stay
            {key::right, 0, 22, 0}, {key::right, 0, 39, 0},  // onto the next page
            {key::left, 0, 22, 0},  {key::right, 0, 39, 0}, {key::right, 0, 56, 0},
            {key::right, 0, 73, 0}, {key::right, 0, 73, 1},  // the last page: beep, stay
        };
        run_moves(5, moves, std::size(moves));
    });
}

TEST(list_navigation, right_on_an_earlier_page_goes_to_the_last_entry) {
    run_scenario([](const scratch_directory& scratch) {
        ASSERT_TRUE(start_torv(root_with_entries(scratch, 45)));
        // From 30 on page 0, 47 is beyond the list: the last entry, 44; from
        // there, on the last page, a beep.
        const move moves[] = {{key::right, 0, 44, 0}, {key::right, 0, 44, 1}};
        run_moves(30, moves, std::size(moves));
    });
}

TEST(list_navigation, pages_turn_forward_and_back_with_their_wraps) {
    run_scenario([](const scratch_directory& scratch) {
        ASSERT_TRUE(start_torv(root_with_entries(scratch, 80)));
        const move moves[] = {
            {key::page_up, 0, 34, 0},
            {key::page_up, 0, 68, 0},
            {key::page_up, 0, c_entry, 0},  // past the last page: the current drive's entry
            {key::page_down, 0, 68, 0},     // back from the first page: the last page's first entry
            {key::page_down, 0, 34, 0},
            {key::page_down, 0, c_entry, 0},  // onto the first page: the current drive's entry
            {key::up, left_shift, 34, 0},     // Shift with Up is PgUp
            {key::down, left_shift, c_entry, 0},
        };
        run_moves(c_entry, moves, std::size(moves));
    });
}

TEST(list_navigation, on_a_single_page_every_page_move_lands_on_the_drive) {
    run_scenario([](const scratch_directory& scratch) {
        ASSERT_TRUE(start_torv(root_with_entries(scratch, 34)));
        EXPECT_EQ(machine::text_at(72, 4, 2), " 1") << "exactly a page: one page";
        const move moves[] = {{key::page_up, 0, c_entry, 0},
                              {key::page_down, 0, c_entry, 0},
                              {key::right, 0, 19, 0},
                              {key::right, 0, 19, 1}};
        run_moves(13, moves, std::size(moves));
        // One more entry makes a second page holding it alone.
        scratch.write("c/extra", "");
        redraw_level = 3;
        machine::wait_idle();
        EXPECT_EQ(machine::text_at(72, 4, 2), " 2");
        press_and_wait(key::page_up);
        expect_bar_on(34);
        EXPECT_EQ(last_page, 1);
    });
}

TEST(list_navigation, pages_of_a_subdirectory_land_on_the_drive_entry_too) {
    run_scenario([](const scratch_directory& scratch) {
        for (int i = 0; i < 40; ++i)
            scratch.write("c/d/f" + std::to_string(i), "");
        ASSERT_TRUE(start_torv(drive_c(scratch, "d")));
        EXPECT_EQ(cursor_index, 4) << "on ..";
        press_and_wait(key::page_up);
        press_and_wait(key::page_up);
        EXPECT_EQ(cursor_index, c_entry);
    });
}

}  // namespace

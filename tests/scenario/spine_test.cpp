// The program's spine on the test machine: taking the screen, quitting,
// giving the screen back.
#include <gtest/gtest.h>

#include <string>

#include "scenario.h"
#include "screen/keyboard.h"

namespace {

const uint8_t default_palette[17] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x08, 0x06, 0x07, 0x38,
                                     0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x00};
const uint8_t power_on_palette[17] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38,
                                      0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x00};

std::string palette_text(const uint8_t* p) {
    return std::string(reinterpret_cast<const char*>(p), 17);
}

TEST(spine, esc_q_and_lower_q_all_quit_with_exit_code_1) {
    for (const char* quit_key : {"\x1b", "Q", "q"}) {
        run_scenario([quit_key](const scratch_directory& scratch) {
            ASSERT_TRUE(start_torv(drive_c(scratch)));
            EXPECT_FALSE(machine::ended());
            machine::type_text(quit_key);
            machine::wait_idle();
            EXPECT_TRUE(machine::ended()) << "key " << int(quit_key[0]);
            EXPECT_EQ(machine::exit_code(), 1) << "key " << int(quit_key[0]);
        });
    }
}

TEST(spine, the_program_takes_the_screen_and_gives_it_back_on_quitting) {
    run_scenario([](const scratch_directory& scratch) {
        ASSERT_TRUE(start_torv(drive_c(scratch)));
        // Taken: our palette, bright backgrounds instead of blinking, no
        // cursor.
        EXPECT_EQ(palette_text(machine::palette()), palette_text(default_palette));
        EXPECT_FALSE(machine::blinking());
        EXPECT_FALSE(machine::cursor_visible());

        machine::type_text("q");
        machine::wait_idle();
        ASSERT_TRUE(machine::ended());
        // Given back: the user's palette, a blank screen in 07h, the cursor
        // shown at the top left in the user's shape.
        EXPECT_EQ(palette_text(machine::palette()), palette_text(power_on_palette));
        for (int row = 0; row < machine::rows(); ++row) {
            ASSERT_EQ(machine::row_text(row), std::string(80, ' ')) << "row " << row;
            ASSERT_EQ(machine::attribute_at(79, row), 0x07) << "row " << row;
        }
        EXPECT_TRUE(machine::cursor_visible());
        EXPECT_EQ(machine::cursor_shape(), 0x0607);
        EXPECT_EQ(machine::cursor_column(), 0);
        EXPECT_EQ(machine::cursor_row(), 0);
    });
}

// Every cell with its colour, and the cursor: what a key that does nothing
// must leave as it was.
std::string screen_state() {
    std::string state;
    for (int row = 0; row < machine::rows(); ++row) {
        state += machine::row_text(row);
        for (int column = 0; column < machine::columns(); ++column)
            state += static_cast<char>(machine::attribute_at(column, row));
    }
    state += std::to_string(machine::cursor_column()) + "," + std::to_string(machine::cursor_row()) + "," +
             std::to_string(machine::cursor_visible());
    return state;
}

TEST(spine, keys_without_a_command_leave_the_program_running) {
    run_scenario([](const scratch_directory& scratch) {
        ASSERT_TRUE(start_torv(drive_c(scratch)));
        const std::string before = screen_state();
        const int beeps = machine::beeps();
        for (uint16_t k : {uint16_t('F'), uint16_t('n'), key::ins, uint16_t('1')}) {
            machine::press(k);
            machine::wait_idle();
            ASSERT_FALSE(machine::ended()) << k;
            // No popup, no beep: nothing on the screen has changed.
            EXPECT_EQ(machine::beeps(), beeps) << k;
            EXPECT_TRUE(screen_state() == before) << "the screen changed after key " << k;
        }
    });
}

}  // namespace

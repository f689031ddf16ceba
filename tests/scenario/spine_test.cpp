// The program's spine on the test machine: taking the screen, quitting,
// giving the screen back.
#include <gtest/gtest.h>

#include <string>

#include "scenario.h"

namespace tm = test_machine;

namespace {

tm::options drive_c(const scratch_directory& scratch) {
    tm::options o;
    o.drives = "C=" + scratch.make("c");
    o.start_directory = scratch.at("c");
    return o;
}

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
            EXPECT_FALSE(tm::ended());
            tm::type_text(quit_key);
            tm::wait_idle();
            EXPECT_TRUE(tm::ended()) << "key " << int(quit_key[0]);
            EXPECT_EQ(tm::exit_code(), 1) << "key " << int(quit_key[0]);
        });
    }
}

TEST(spine, the_program_takes_the_screen_and_gives_it_back_on_quitting) {
    run_scenario([](const scratch_directory& scratch) {
        ASSERT_TRUE(start_torv(drive_c(scratch)));
        // Taken: our palette, bright backgrounds instead of blinking, no
        // cursor.
        EXPECT_EQ(palette_text(tm::palette()), palette_text(default_palette));
        EXPECT_FALSE(tm::blinking());
        EXPECT_FALSE(tm::cursor_visible());

        tm::type_text("q");
        tm::wait_idle();
        ASSERT_TRUE(tm::ended());
        // Given back: the user's palette, a blank screen in 07h, the cursor
        // shown at the top left in the user's shape.
        EXPECT_EQ(palette_text(tm::palette()), palette_text(power_on_palette));
        for (int row = 0; row < tm::rows(); ++row) {
            ASSERT_EQ(tm::row_text(row), std::string(80, ' ')) << "row " << row;
            ASSERT_EQ(tm::attribute_at(79, row), 0x07) << "row " << row;
        }
        EXPECT_TRUE(tm::cursor_visible());
        EXPECT_EQ(tm::cursor_shape(), 0x0607);
        EXPECT_EQ(tm::cursor_column(), 0);
        EXPECT_EQ(tm::cursor_row(), 0);
    });
}

TEST(spine, keys_without_a_command_leave_the_program_running) {
    run_scenario([](const scratch_directory& scratch) {
        ASSERT_TRUE(start_torv(drive_c(scratch)));
        for (uint16_t k : {uint16_t('F'), uint16_t('n'), uint16_t(0x1052), uint16_t('1')})
            tm::press(k);
        tm::wait_idle();
        EXPECT_FALSE(tm::ended());
    });
}

}  // namespace

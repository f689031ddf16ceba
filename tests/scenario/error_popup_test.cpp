// The error popup through the real program: a key typed on a drive that
// has gone away brings up "Drive or Name Error".
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "errors/error_codes.h"
#include "panel/file_list.h"
#include "platform/dos.h"
#include "scenario.h"
#include "screen/keyboard.h"

namespace {

constexpr uint8_t critical_vector = 0x24;
// A 30 x 2 window on 80 x 25: inner area from column 25, row 13; the texts
// stand 5 columns in.
constexpr int text_column = 30, message_row = 13, hint_row = 14;
const std::string message = "Drive or Name Error";
const std::string hint = "Hit any Key ! ";

bool popup_shown() {
    return machine::text_at(text_column, message_row, static_cast<int>(message.size())) == message &&
           machine::text_at(text_column, hint_row, static_cast<int>(hint.size())) == hint;
}

TEST(error_popup, waits_for_a_key_typed_after_it_appeared_and_leaves_nothing_pending) {
    run_scenario([](const scratch_directory& scratch) {
        ASSERT_TRUE(start_torv(drive_c(scratch)));
        dos_vector vector_before = dos_get_vector(critical_vector);
        std::filesystem::remove_all(scratch.at("c"));

        int beeps = machine::beeps();
        // "x" has no command, so the program tests the current directory;
        // the "z" is typed before the message can appear.
        machine::type_text("xz");
        machine::wait_idle();
        ASSERT_TRUE(popup_shown()) << machine::row_text(message_row);
        EXPECT_EQ(machine::beeps(), beeps + 1);
        EXPECT_TRUE(machine::cursor_visible());
        EXPECT_EQ(machine::cursor_column(), text_column + static_cast<int>(hint.size()));
        EXPECT_EQ(machine::cursor_row(), hint_row);

        // A critical code that no command took is thrown away by the popup.
        interrupt_frame stale = {0, 0, 0, 0, 0, critical_code::general_failure};
        critical_error_handler(stale);

        // "z" would switch the list format: the popup takes it for itself.
        uint16_t format = display_mode;
        machine::press('z');
        machine::wait_idle();
        EXPECT_FALSE(popup_shown());
        EXPECT_EQ(display_mode, format);
        EXPECT_FALSE(machine::cursor_visible());
        EXPECT_EQ(error_code, no_error);
        EXPECT_EQ(take_critical_code(), 0xFF);
        EXPECT_EQ(dos_get_vector(critical_vector), vector_before);
        EXPECT_FALSE(machine::ended());
    });
}

TEST(error_popup, an_extended_key_answers_it_as_one_key) {
    run_scenario([](const scratch_directory& scratch) {
        ASSERT_TRUE(start_torv(drive_c(scratch)));
        std::filesystem::remove_all(scratch.at("c"));
        machine::type_text("x");
        machine::wait_idle();
        ASSERT_TRUE(popup_shown());
        machine::press(key::down);
        machine::wait_idle();
        EXPECT_FALSE(popup_shown());

        // The scan code of that key must not answer the next message.
        machine::type_text("x");
        machine::wait_idle();
        EXPECT_TRUE(popup_shown());
        machine::press('y');
        machine::wait_idle();
        EXPECT_FALSE(popup_shown());
    });
}

}  // namespace

// What delete, catenation and split write on the message row while they
// work, read in the middle of each command.
#include <gtest/gtest.h>

#include <string>

#include "copy_scenario.h"
#include "screen/keyboard.h"

namespace {

using namespace copy_scenario;

TEST(file_command_notes, each_file_is_named_on_the_message_row_while_it_is_worked_on) {
    run_scenario([](const scratch_directory& scratch) {
        // Host names that are their 8.3 names, made so too: the message row
        // holds no long name of the entry under the bar between the notes.
        scratch.write("c/A.TXT", "a");
        scratch.write("c/README", "r");
        scratch.write("c/B.TXT", std::string(20000, 'b'));
        scratch.make("c/OUT");
        machine::options o = drive_c(scratch);
        o.drives += ",upper";
        ASSERT_TRUE(start_torv(o));

        mark_entry("B.TXT");
        mark_entry("A.TXT");
        watch_notes();
        type_destination("ALL.TXT", key::f2);
        press_and_wait(key::enter);
        EXPECT_EQ(notes, (std::vector<std::string>{"Catenating C:\\B.TXT", "Catenating C:\\A.TXT"}));
        press_and_wait(key::enter);  // keep the sources
        machine::watch_program(nullptr);

        cursor_onto(index_of("B.TXT"));
        watch_notes();
        press_and_wait(key::f4);
        type_slowly("OUT");
        press_and_wait(key::enter);
        press_and_wait(key::enter);
        type_slowly("\b\b\b16");
        press_and_wait(key::enter);
        EXPECT_EQ(notes, (std::vector<std::string>{"Making split file C:\\OUT\\B.000",
                                                   "Making split file C:\\OUT\\B.001"}));
        machine::watch_program(nullptr);

        // The name part and the extension stand at fixed places, as in the
        // list.
        mark_entry("A.TXT");
        mark_entry("README");
        watch_notes();
        press_and_wait('D');
        press_and_wait('Y');
        EXPECT_EQ(notes, (std::vector<std::string>{"Deleting  A       .TXT", "Deleting  README"}));
        machine::watch_program(nullptr);
        EXPECT_EQ(trimmed(machine::row_text(message_row)), "") << "blank again at the end";
    });
}

}  // namespace

// R and M as the user meets them: the refusals of rename, the upper-cased
// confirmation, and directories made with every missing level.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "panel/file_entries.h"
#include "panel_scenario.h"
#include "screen/keyboard.h"

namespace {

namespace fs = std::filesystem;
using namespace panel_scenario;

// Drives the rename and make directory commands by key and checks both the panel's messages and
// the files on the host. Each scenario fills a scratch directory, starts the program with it as
// drive C and answers the prompts in turn: the name, the OK question, then any error window.
// rename_to goes only as far as the Enter after the name, so its callers press Enter once more to
// confirm and again to close an error.
void rename_to(const std::string& name, const std::string& new_name) {
    cursor_onto(index_of(name));
    press_and_wait('R');
    machine::type_text(new_name);
    press_and_wait(key::enter);
}

// The name is typed in lower case and shown in upper case, while the host file is found under
// lower-case new.doc. index_of gives -1 for a name not in the list, so the last check needs the
// panel to show the new entry.
TEST(rename_command, the_new_name_is_upper_cased_before_it_is_confirmed) {
    run_scenario([](const scratch_directory& scratch) {
        scratch.write("c/old.txt", "old");
        ASSERT_TRUE(start_torv(drive_c(scratch)));
        cursor_onto(index_of("OLD.TXT"));
        press_and_wait('R');
        EXPECT_TRUE(screen_shows("[Rename] OLD.TXT  Input new name >"));
        machine::type_text("new.doc");
        press_and_wait(key::enter);
        EXPECT_TRUE(screen_shows("[Rename] OLD.TXT to NEW.DOC  OK (y/n) ? Y"));
        press_and_wait(key::enter);
        EXPECT_FALSE(fs::exists(scratch.at("c/old.txt")));
        EXPECT_EQ(host_file(scratch.at("c/new.doc")), "old");
        EXPECT_NE(index_of("NEW.DOC"), -1) << "the list is read again";
    });
}

TEST(rename_command, refusals) {
    // A read-only file and a directory only beep.
    run_scenario([](const scratch_directory& scratch) {
        std::string locked = scratch.write("c/locked.txt", "x");
        chmod(locked.c_str(), 0444);
        scratch.make("c/dir");
        ASSERT_TRUE(start_torv(drive_c(scratch)));
        for (const char* name : {"LOCKED.TXT", "DIR"}) {
            cursor_onto(index_of(name));
            int beeps = machine::beeps();
            // The refusal comes before any prompt opens, so no Esc is needed and the loop can go
            // straight on to the next entry.
            press_and_wait(key::shift_f9, left_shift);
            EXPECT_EQ(machine::beeps() - beeps, 1) << name;
            EXPECT_FALSE(screen_shows("[Rename]")) << name;
        }
        chmod(locked.c_str(), 0644);
    });
    // A four-character extension and the name of another file, on a drive
    // without long names (where DOS has them, NEW.TEXT is a long name the
    // file is given).
    for (const char* new_name : {"NEW.TEXT", "OTHER.TXT", ""}) {
        run_scenario([new_name](const scratch_directory& scratch) {
            scratch.write("c/old.txt", "old");
            scratch.write("c/other.txt", "other");
            machine::options o = drive_c(scratch);
            o.drives += ",short";
            ASSERT_TRUE(start_torv(o));
            rename_to("OLD.TXT", new_name);
            // Answers the OK question; the name is refused only after this, and the Enter below
            // closes the error.
            press_and_wait(key::enter);
            EXPECT_TRUE(screen_shows("Drive or Name Error")) << new_name;
            press_and_wait(key::enter);
            EXPECT_EQ(host_file(scratch.at("c/old.txt")), "old") << new_name;
            // Had OTHER.TXT been accepted as the new name, this file could hold "old" instead.
            EXPECT_EQ(host_file(scratch.at("c/other.txt")), "other") << new_name;
        });
    }
}

// Every failure of the rename is a name error, a device error too.
TEST(rename_command, a_write_protected_drive_is_a_name_error) {
    run_scenario([](const scratch_directory& scratch) {
        scratch.write("c/old.txt", "old");
        machine::options o = drive_c(scratch);
        o.drives += ",readonly";
        ASSERT_TRUE(start_torv(o));
        rename_to("OLD.TXT", "NEW.TXT");
        press_and_wait(key::enter);
        EXPECT_TRUE(screen_shows("Drive or Name Error"));
        // Making a directory or deleting on a drive mapped this way does show that message, so its
        // absence proves that rename has its own.
        EXPECT_FALSE(screen_shows("Write protected"));
        press_and_wait(key::enter);
        EXPECT_TRUE(fs::exists(scratch.at("c/old.txt")));
    });
}

TEST(make_dir_command, makes_every_missing_level_and_refuses_what_exists) {
    run_scenario([](const scratch_directory& scratch) {
        scratch.make("c/there");
        scratch.write("c/file.txt", "x");
        ASSERT_TRUE(start_torv(drive_c(scratch)));
        press_and_wait('M');
        EXPECT_TRUE(screen_shows("[Make Dir] Input Directory Name >"));
        // Neither ONE nor TWO exists, so a single answer has to make two directories, the outer
        // one first.
        machine::type_text("C:\\ONE\\TWO");
        press_and_wait(key::enter);
        EXPECT_TRUE(screen_shows("[Make Dir] C:\\ONE\\TWO  OK (y/n) ? Y"));
        press_and_wait(key::enter);
        EXPECT_TRUE(fs::is_directory(scratch.at("c/one/two")));
        EXPECT_NE(index_of("ONE"), -1);

        // One name belongs to a directory and one to a plain file; both are refused alike.
        for (const char* existing : {"THERE", "FILE.TXT"}) {
            // Shift-F11 opens the same prompt as M, so the loop covers the second key too.
            press_and_wait(key::shift_f11, left_shift);
            machine::type_text(existing);
            press_and_wait(key::enter);
            // The first Enter ends the name, the second accepts the OK question, and only then
            // does the error appear.
            press_and_wait(key::enter);
            EXPECT_TRUE(screen_shows("Drive or Name Error")) << existing;
            press_and_wait(key::enter);
        }
        // The refused command must not have put a directory in the file's place.
        EXPECT_TRUE(fs::is_regular_file(scratch.at("c/file.txt")));
    });
}

}  // namespace

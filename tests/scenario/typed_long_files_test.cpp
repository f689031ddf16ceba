// Files made under a long name typed at a prompt: a copy of one file to a
// new name, a catenation target, and a split into a directory typed by its
// real name. On a drive without long names DOS cannot make the typed name:
// the command fails with the write error it always gave, and nothing is
// made, and a split into a directory typed long is the name error it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "copy_scenario.h"
#include "panel/marks.h"
#include "panel_scenario.h"
#include "screen/keyboard.h"

namespace {

namespace fs = std::filesystem;
using namespace panel_scenario;
using copy_scenario::screen_dump;

// The file and a directory Old Photos on C:; short_drive maps C: without
// long names.
machine::options photo_and_album(const scratch_directory& scratch, bool short_drive = false) {
    scratch.write("c/photo.jpg", "picture");
    scratch.make("c/Old Photos");
    machine::options o = drive_c(scratch);
    if (short_drive) o.drives += ",short";
    return o;
}

TEST(typed_long_files, a_copy_to_a_typed_long_name_lands_under_that_host_name) {
    run_scenario([](const scratch_directory& scratch) {
        ASSERT_TRUE(start_torv(photo_and_album(scratch)));
        cursor_onto(index_of("PHOTO.JPG"));
        copy_scenario::copy_to("C:\\Old Photos\\Summer at the Lake.jpg");
        EXPECT_TRUE(screen_shows("[Rename Copy]  to C:\\OLDPHO~1\\Summer at the Lake.jpg  OK (y/n) ? Y"))
            << screen_dump();
        press_and_wait(key::enter);
        EXPECT_FALSE(screen_shows("Drive or Name Error"));
        EXPECT_EQ(host_file(scratch.at("c/Old Photos/Summer at the Lake.jpg")), "picture");
        EXPECT_EQ(std::distance(fs::directory_iterator(scratch.at("c/Old Photos")), fs::directory_iterator()),
                  1)
            << "one file, under the name typed";

        // Typed again in another case it is that file: written over, not a twin.
        scratch.write("c/photo.jpg", "newer");
        copy_scenario::copy_to("C:\\Old Photos\\summer at the lake.JPG");
        EXPECT_TRUE(screen_shows("[Rename OverWrite Copy]")) << screen_dump();
        press_and_wait(key::enter);
        EXPECT_EQ(host_file(scratch.at("c/Old Photos/Summer at the Lake.jpg")), "newer");
        EXPECT_EQ(std::distance(fs::directory_iterator(scratch.at("c/Old Photos")), fs::directory_iterator()),
                  1);
    });
}

TEST(typed_long_files, a_catenation_target_is_made_under_its_long_name) {
    run_scenario([](const scratch_directory& scratch) {
        scratch.write("c/one.txt", "one\x1A");
        scratch.write("c/two.txt", "two\x1A");
        ASSERT_TRUE(start_torv(drive_c(scratch)));
        mark_entry("TWO.TXT");
        mark_entry("ONE.TXT");
        press_and_wait(key::f2);
        copy_scenario::type_slowly("Both Parts.txt");
        press_and_wait(key::enter);
        EXPECT_TRUE(screen_shows("to C:\\Both Parts.txt  OK (y/n) ? Y")) << screen_dump();
        press_and_wait(key::enter);
        press_and_wait(key::enter);  // keep the sources
        EXPECT_FALSE(screen_shows("Drive or Name Error"));
        EXPECT_EQ(host_file(scratch.at("c/Both Parts.txt")),
                  "two\x1A"
                  "one\x1A");
    });
}

TEST(typed_long_files, a_split_writes_its_pieces_into_a_directory_typed_long) {
    run_scenario([](const scratch_directory& scratch) {
        ASSERT_TRUE(start_torv(photo_and_album(scratch)));
        cursor_onto(index_of("PHOTO.JPG"));
        press_and_wait(key::f4);
        copy_scenario::type_slowly("C:\\old photos");
        press_and_wait(key::enter);
        EXPECT_TRUE(screen_shows("[Make split file] in C:\\OLDPHO~1")) << screen_dump();
        press_and_wait(key::enter);
        press_and_wait(key::enter);  // the count's default
        EXPECT_FALSE(screen_shows("Drive or Name Error"));
        EXPECT_EQ(host_file(scratch.at("c/Old Photos/photo.000")), "picture");
    });
}

TEST(typed_long_files, a_drive_without_long_names_refuses_a_long_file_name) {
    run_scenario([](const scratch_directory& scratch) {
        ASSERT_TRUE(start_torv(photo_and_album(scratch, true)));
        cursor_onto(index_of("PHOTO.JPG"));
        copy_scenario::copy_to("C:\\Summer at the Lake.jpg");
        press_and_wait(key::enter);
        EXPECT_TRUE(copy_scenario::error_shown_then_closed("Write Error")) << screen_dump();
        mark_entry("PHOTO.JPG");
        press_and_wait(key::f2);
        copy_scenario::type_slowly("Both Parts.txt");
        press_and_wait(key::enter);
        press_and_wait(key::enter);
        EXPECT_TRUE(copy_scenario::error_shown_then_closed("Write Error")) << screen_dump();
        EXPECT_FALSE(fs::exists(scratch.at("c/Summer at the Lake.jpg")));
        EXPECT_FALSE(fs::exists(scratch.at("c/Both Parts.txt")));
        // The split's directory typed by its real name is not found.
        mark_entry("PHOTO.JPG");
        press_and_wait(key::f4);
        copy_scenario::type_slowly("C:\\old photos");
        press_and_wait(key::enter);
        press_and_wait(key::enter);
        EXPECT_TRUE(copy_scenario::error_shown_then_closed("Drive or Name Error")) << screen_dump();
        EXPECT_TRUE(fs::is_empty(scratch.at("c/Old Photos")));
    });
}

}  // namespace

// Long names typed at the prompts: a drive change into a directory typed
// by its real name, a copy to a directory whose name holds a blank, a new
// directory made under the name typed; two names that differ only in case
// are an error, and a DOS without long names goes on as it always did.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "copy_scenario.h"
#include "panel/paths.h"
#include "panel_scenario.h"
#include "screen/keyboard.h"

namespace {

namespace fs = std::filesystem;
using namespace panel_scenario;

// current_path begins with a backslash, so the two join without a separator; at the root this
// gives "C:\".
std::string panel_directory() {
    return std::string(current_drive) + current_path;
}

// "L", the answer, Enter, and Enter again for the confirmation.
void change_to(const std::string& typed) {
    press_and_wait('L');
    copy_scenario::type_slowly(typed);
    press_and_wait(key::enter);
    // A wrong name is reported only after this second Enter, so a caller can look for the error
    // right after.
    press_and_wait(key::enter);
}

bool name_error_shown_then_closed() {
    // The screen is read before the key goes in, since the key closes the message. The key is sent
    // even when no message was up.
    bool shown = screen_shows("Drive or Name Error");
    press_and_wait('x');
    return shown;
}

TEST(typed_long_names, a_drive_change_enters_the_directory_typed_by_its_real_name) {
    run_scenario([](const scratch_directory& scratch) {
        scratch.write("c/Documents/letter.txt", "x");
        ASSERT_TRUE(start_torv(drive_c(scratch)));
        change_to("c:\\documents");
        // Documents has nine letters, too many for DOS, so the panel holds its short name: the
        // first six in capitals, then ~1.
        EXPECT_EQ(panel_directory(), "C:\\DOCUME~1");
        EXPECT_NE(index_of("LETTER.TXT"), -1);
        // Relative to the panel, through "..", with blanks.
        scratch.make("c/Old Photos");
        // The ".." leads from C:\DOCUME~1 back to the root. The short name leaves the blank out:
        // Old Photos gives OLDPHO and ~1.
        change_to("..\\old photos");
        EXPECT_EQ(panel_directory(), "C:\\OLDPHO~1");
    });
}

TEST(typed_long_names, two_names_differing_only_in_case_are_a_name_error) {
    run_scenario([](const scratch_directory& scratch) {
        scratch.make("c/Old Photos");
        scratch.make("c/old photos");
        ASSERT_TRUE(start_torv(drive_c(scratch)));
        // The host tells the two apart by case, DOS names do not. Even a name typed exactly like
        // one of them is refused, and the panel stays where it was.
        change_to("C:\\Old Photos");
        EXPECT_TRUE(name_error_shown_then_closed());
        EXPECT_EQ(panel_directory(), "C:\\");
    });
}

TEST(typed_long_names, a_copy_lands_in_the_directory_typed_with_its_blank) {
    run_scenario([](const scratch_directory& scratch) {
        scratch.write("c/photo.jpg", "picture");
        scratch.make("d/Old Photos");
        machine::options o = drive_c(scratch);
        o.drives += ";D=" + scratch.make("d");
        ASSERT_TRUE(start_torv(o));
        cursor_onto(index_of("PHOTO.JPG"));
        copy_scenario::copy_to("D:\\Old Photos");
        // The blank must not end the typed path, and the copy keeps the host's small letters:
        // photo.jpg, though the panel lists PHOTO.JPG.
        EXPECT_EQ(host_file(scratch.at("d/Old Photos/photo.jpg")), "picture");
    });
}

TEST(typed_long_names, a_new_directory_is_made_under_the_name_typed) {
    run_scenario([](const scratch_directory& scratch) {
        scratch.make("c/Documents");
        ASSERT_TRUE(start_torv(drive_c(scratch)));
        press_and_wait('M');
        copy_scenario::type_slowly("C:\\Documents\\Project Notes");
        press_and_wait(key::enter);
        // The part that exists is shown by its short name; the new part has none yet and stands as
        // typed.
        EXPECT_TRUE(screen_shows("[Make Dir] C:\\DOCUME~1\\Project Notes  OK (y/n) ? Y"));
        press_and_wait(key::enter);
        EXPECT_TRUE(fs::is_directory(scratch.at("c/Documents/Project Notes")));
        // The host's names are case-sensitive, so this catches a directory made in small letters.
        EXPECT_FALSE(fs::exists(scratch.at("c/Documents/project notes")));
        EXPECT_FALSE(screen_shows("Drive or Name Error"));
    });
}

TEST(typed_long_names, go_on_as_typed_where_dos_has_no_long_names) {
    run_scenario([](const scratch_directory& scratch) {
        scratch.make("c/Documents");
        machine::options o = drive_c(scratch);
        o.drives += ",short";
        ASSERT_TRUE(start_torv(o));
        // On a drive mapped with ",short" only DOCUME~1 names the directory, so the real name
        // fails and the short one below is accepted.
        change_to("c:\\documents");
        EXPECT_TRUE(name_error_shown_then_closed());
        EXPECT_EQ(panel_directory(), "C:\\");
        change_to("c:\\docume~1");
        EXPECT_EQ(panel_directory(), "C:\\DOCUME~1");
    });
}

}  // namespace

namespace {

TEST(typed_long_names, a_file_is_renamed_to_the_long_name_typed) {
    run_scenario([](const scratch_directory& scratch) {
        scratch.write("c/img0001.jpg", "photo");
        ASSERT_TRUE(start_torv(drive_c(scratch)));
        cursor_onto(index_of("IMG0001.JPG"));
        press_and_wait('R');
        copy_scenario::type_slowly("Summer at the Lake.jpg");
        press_and_wait(key::enter);
        EXPECT_TRUE(screen_shows("to Summer at the Lake.jpg  OK (y/n) ? Y"));
        press_and_wait(key::enter);
        EXPECT_EQ(host_file(scratch.at("c/Summer at the Lake.jpg")), "photo");
        // A rename and not a copy: the old name has to be gone.
        EXPECT_FALSE(fs::exists(scratch.at("c/img0001.jpg")));
        EXPECT_FALSE(screen_shows("Drive or Name Error"));
    });
}

}  // namespace

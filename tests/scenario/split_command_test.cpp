// F3 and F4 as the user meets them: the destination and count prompts, the
// refusals before anything is written, and the pieces in the list after.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "errors/error_codes.h"
#include "panel/file_entries.h"
#include "panel/marks.h"
#include "panel_scenario.h"
#include "screen/keyboard.h"

namespace {

namespace fs = std::filesystem;
using namespace panel_scenario;

// C: holds REPORT.TXT (250,000 bytes) and the directory OUT; the bar on
// the file.
machine::options report_and_out(const scratch_directory& scratch) {
    // By size at the default 100 Kbytes, 102,400 bytes each, this makes three pieces: two full
    // ones and a rest of 45,200 bytes.
    scratch.write("c/report.txt", std::string(250000, 'r'));
    scratch.make("c/out");
    return drive_c(scratch);
}

void type_and_wait(const std::string& text) {
    // The wait lets the program take in the typed keys before a test reads the screen or the beep
    // count.
    machine::type_text(text);
    machine::wait_idle();
}

// The destination typed and confirmed with Enter.
void answer_destination(const std::string& destination) {
    // The first Enter ends the path and the second accepts the confirmation. A failed ASSERT here
    // leaves only this helper, so the calling test goes on. The refusals of a bad destination come
    // after the second Enter.
    type_and_wait(destination);
    press_and_wait(key::enter);
    ASSERT_TRUE(screen_shows("[Make split file]")) << "the confirmation names the path";
    press_and_wait(key::enter);
}

// A directory iterator promises no order, hence the sort. Subdirectories are listed too, and the
// names have the host's lower case.
std::vector<std::string> files_in(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(split_command, by_size_asks_the_count_with_its_default_and_writes_the_pieces) {
    run_scenario([](const scratch_directory& scratch) {
        ASSERT_TRUE(start_torv(report_and_out(scratch)));
        cursor_onto(index_of("REPORT.TXT"));
        press_and_wait(key::f4);
        EXPECT_TRUE(screen_shows("[File Split by Size] To Drive, Path >"));
        answer_destination("OUT");
        EXPECT_TRUE(screen_shows("File Split by Size"));
        EXPECT_TRUE(screen_shows("Input desired Number"));
        EXPECT_TRUE(screen_shows("100") && screen_shows("Kbytes"));
        // The beep count runs on through the scenario, so it is read just before the key and only
        // the difference is checked.
        int beeps = machine::beeps();
        press_and_wait(key::enter);
        EXPECT_EQ(machine::beeps() - beeps, 1) << "a split ends with a beep";
        EXPECT_EQ(files_in(scratch.at("c/out")),
                  (std::vector<std::string>{"report.000", "report.001", "report.002"}));
        EXPECT_EQ(fs::file_size(scratch.at("c/out/report.002")), 250000u - 2 * 102400);
        EXPECT_FALSE(screen_shows("Making split file")) << "the message row is blank again";
    });
}

TEST(split_command, a_count_of_zero_is_refused_at_the_prompt_until_a_number_or_esc) {
    run_scenario([](const scratch_directory& scratch) {
        ASSERT_TRUE(start_torv(report_and_out(scratch)));
        cursor_onto(index_of("REPORT.TXT"));
        press_and_wait(key::f3);
        answer_destination("OUT");
        for (const char* typed : {"0", "abc", ""}) {
            // Three Backspaces cover the three digits of the default 500 as well as the longest
            // answer typed here, "abc". The empty answer then leaves the field blank.
            for (int i = 0; i < 3; ++i)
                press_and_wait(key::backspace);
            type_and_wait(typed);
            // Read after the typing, so that a beep during the Backspaces or the letters would not
            // count as the refusal's.
            int beeps = machine::beeps();
            press_and_wait(key::enter);
            EXPECT_EQ(machine::beeps() - beeps, 1) << "'" << typed << "' is refused with a beep";
            EXPECT_TRUE(screen_shows("File Split by Lines")) << "and the question comes back";
            EXPECT_TRUE(fs::is_empty(scratch.at("c/out")));
        }
        press_and_wait(key::esc);
        EXPECT_FALSE(screen_shows("File Split by Lines"));
        EXPECT_TRUE(fs::is_empty(scratch.at("c/out"))) << "Esc writes nothing";
    });
}

TEST(split_command, refusals_before_anything_is_written) {
    // Marked files: nothing is asked.
    run_scenario([](const scratch_directory& scratch) {
        ASSERT_TRUE(start_torv(report_and_out(scratch)));
        cursor_onto(index_of("REPORT.TXT"));
        press_and_wait(' ');
        // Makes sure the space really marked the file; without a mark F4 would go on to ask for
        // the destination.
        ASSERT_EQ(marked_count, 1);
        press_and_wait(key::f4);
        EXPECT_TRUE(screen_shows("Clear Mark File"));
        EXPECT_FALSE(screen_shows("To Drive, Path"));
    });
    // A leftover piece in the destination.
    run_scenario([](const scratch_directory& scratch) {
        machine::options o = report_and_out(scratch);
        // Number 057 lies far beyond the pieces 000 to 002 that the default size would make, so
        // the refusal cannot depend on a clash with a name about to be written.
        scratch.write("c/out/report.057", "old");
        ASSERT_TRUE(start_torv(o));
        cursor_onto(index_of("REPORT.TXT"));
        press_and_wait(key::f4);
        answer_destination("OUT");
        EXPECT_TRUE(screen_shows("Split File Error"));
        // The destination is checked before the count is asked, and the old piece is still the
        // only file there afterwards.
        EXPECT_FALSE(screen_shows("Input desired Number"));
        EXPECT_EQ(files_in(scratch.at("c/out")), std::vector<std::string>{"report.057"});
    });
    // A destination that is a file.
    run_scenario([](const scratch_directory& scratch) {
        ASSERT_TRUE(start_torv(report_and_out(scratch)));
        cursor_onto(index_of("REPORT.TXT"));
        press_and_wait(key::f4);
        // The path typed is the source file itself. The listing of C: afterwards must show it and
        // OUT alone, with no piece beside them.
        answer_destination("REPORT.TXT");
        EXPECT_TRUE(screen_shows("Drive or Name Error"));
        EXPECT_EQ(files_in(scratch.at("c")), (std::vector<std::string>{"out", "report.txt"}));
    });
}

TEST(split_command, enter_at_once_splits_into_the_panel_directory_and_the_pieces_are_listed) {
    run_scenario([](const scratch_directory& scratch) {
        std::string text;
        // Each line is 8 bytes with its CR and LF. At the default 500 lines, the 700 lines give
        // one piece of 500 and one of 200.
        for (int line = 0; line < 700; ++line)
            text += "a line\r\n";
        scratch.write("c/notes.txt", text);
        ASSERT_TRUE(start_torv(drive_c(scratch)));
        cursor_onto(index_of("NOTES.TXT"));
        press_and_wait(key::f3);
        // Nothing is typed, so the panel's own directory becomes the destination, and the
        // confirmation has to name it as C:\.
        press_and_wait(key::enter);
        ASSERT_TRUE(screen_shows("[Make split file] in C:\\"));
        press_and_wait(key::enter);
        press_and_wait(key::enter);  // 500 lines
        // index_of gives -1 for a name not in the list. No key for reading the directory is
        // pressed here, so the split itself has to bring the new pieces into the panel.
        EXPECT_NE(index_of("NOTES.000"), -1);
        EXPECT_NE(index_of("NOTES.001"), -1);
        EXPECT_EQ(index_of("NOTES.002"), -1);
        // 4,000 bytes: the first piece holds its 500 lines whole, line ends included.
        EXPECT_EQ(fs::file_size(scratch.at("c/notes.000")), 500u * 8);
    });
}

}  // namespace

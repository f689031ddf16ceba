// Moving the panel: entering directories and drives, going up, the root
// key, the typed drive and path, and the typed wild card.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/core_state.h"
#include "errors/error_codes.h"
#include "panel/file_entries.h"
#include "panel/paths.h"
#include "panel_scenario.h"
#include "platform/dos.h"
#include "screen/keyboard.h"
#include "settings/settings_block.h"

namespace {

using namespace panel_scenario;

using key::backspace;
using key::enter;
using key::esc;
using key::f5;
using key::shift_f1;
constexpr int c_entry = 2;  // A:, B:, C:

// Key by key: the BIOS buffer holds 15 keys.
void type_in(const std::string& text) {
    for (char c : text)
        press_and_wait(static_cast<uint8_t>(c));
}

std::string panel_directory() {
    return std::string(current_drive) + current_path;
}

bool screen_shows(const std::string& text) {
    for (int row = 0; row < machine::rows(); ++row)
        if (machine::row_text(row).find(text) != std::string::npos) return true;
    return false;
}

// The cells after the first place text stands on the screen.
std::string text_after(const std::string& text, int length) {
    for (int row = 0; row < machine::rows(); ++row) {
        size_t at = machine::row_text(row).find(text);
        if (at != std::string::npos) return machine::text_at(int(at + text.size()), row, length);
    }
    return "";
}

// The bar on the directory named name.
void expect_bar_on(const std::string& name) {
    ASSERT_GE(cursor_index, 0);
    EXPECT_EQ(entry_text(cursor_index), name);
    EXPECT_NE(entry_table[cursor_index].attr & dos_attr::directory, 0);
}

// The error popup shows message; a key takes it away.
void dismiss_error(const std::string& message) {
    EXPECT_TRUE(screen_shows(message)) << message;
    press_and_wait('x');
    EXPECT_FALSE(screen_shows(message));
}

// "L", the answer, Enter, and Enter again for the confirmation.
void change_to(const std::string& typed, uint16_t key = 'L') {
    press_and_wait(key);
    EXPECT_TRUE(screen_shows("[Current Change] Input New Drive > "));
    type_in(typed);
    press_and_wait(enter);
    EXPECT_TRUE(screen_shows("[Current Change] to ")) << typed;
    press_and_wait(enter);
}

TEST(drive_change, going_up_puts_the_bar_on_the_directory_left) {
    run_scenario([](const scratch_directory& scratch) {
        // A file whose name is the directory's stands before it.
        scratch.write("c/a/B.TXT", "");
        scratch.write("c/a/AAA", "");
        scratch.make("c/a/B/deeper");
        ASSERT_TRUE(start_torv(drive_c(scratch, "a/B")));
        ASSERT_EQ(panel_directory(), "C:\\A\\B");
        ASSERT_EQ(entry_text(cursor_index), "..");
        // Sorted by name, files first: B.TXT stands before the directory B.
        press_and_wait('S');
        press_and_wait(enter);

        press_and_wait(enter);
        EXPECT_EQ(panel_directory(), "C:\\A");
        EXPECT_EQ(directory_entries(), (std::vector<std::string>{".", "..", "AAA", "B.TXT", "B"}));
        expect_bar_on("B");

        // Enter on the directory, then Backspace: the same way back.
        press_and_wait(enter);
        EXPECT_EQ(panel_directory(), "C:\\A\\B");
        EXPECT_EQ(entry_text(cursor_index), "..");
        press_and_wait(backspace);
        EXPECT_EQ(panel_directory(), "C:\\A");
        expect_bar_on("B");
        // DOS's current directory follows the panel.
        char dos_directory[64];
        ASSERT_FALSE(dos_get_current_dir(0, dos_directory).carry);
        EXPECT_STREQ(dos_directory, "A");
    });
}

TEST(drive_change, backspace_in_a_root_reads_it_again_and_the_root_key_jumps_there) {
    run_scenario([](const scratch_directory& scratch) {
        scratch.make("c/docs/sub");
        ASSERT_TRUE(start_torv(drive_c(scratch)));
        ASSERT_EQ(index_of("LATE.TXT"), -1);
        scratch.write("c/late.txt", "");
        press_and_wait(backspace);
        EXPECT_EQ(panel_directory(), "C:\\");
        EXPECT_NE(index_of("LATE.TXT"), -1);
        EXPECT_EQ(cursor_index, c_entry);

        cursor_onto(index_of("DOCS"));
        press_and_wait(enter);
        cursor_onto(index_of("SUB"));
        press_and_wait(enter);
        ASSERT_EQ(panel_directory(), "C:\\DOCS\\SUB");
        press_and_wait('\\');
        EXPECT_EQ(panel_directory(), "C:\\");
        EXPECT_EQ(cursor_index, c_entry);
    });
}

TEST(drive_change, a_drive_that_is_not_ready_leaves_the_panel_and_shows_the_message) {
    run_scenario([](const scratch_directory& scratch) {
        scratch.write("c/docs/x.txt", "");
        machine::options o = drive_c(scratch, "docs");
        o.drives += ";E=" + scratch.make("e");
        ASSERT_TRUE(start_torv(o));
        const int d_entry = 3;
        ASSERT_EQ(entry_text(d_entry), "D:");

        cursor_onto(d_entry);
        press_and_wait(enter);
        dismiss_error("Drive not Ready");
        EXPECT_EQ(panel_directory(), "C:\\DOCS");
        EXPECT_EQ(cursor_index, d_entry);
        EXPECT_EQ(dos_get_default_drive(), 2);

        // An empty disk is ready.
        cursor_onto(4);
        press_and_wait(enter);
        EXPECT_EQ(panel_directory(), "E:\\");
        EXPECT_EQ(dos_get_default_drive(), 4);
        EXPECT_EQ(cursor_index, 4);
    });
}

TEST(drive_change, the_typed_drive_and_path) {
    run_scenario([](const scratch_directory& scratch) {
        scratch.make("c/a/b/sub");
        scratch.make("e/x");
        machine::options o = drive_c(scratch, "a/b");
        o.drives += ";E=" + scratch.at("e");
        ASSERT_TRUE(start_torv(o));

        struct step {
            const char* typed;
            const char* directory;
        } const steps[] = {
            {"", "C:\\A\\B"},          // the panel's own directory again
            {".", "C:\\A\\B"},         // read again
            {"sub", "C:\\A\\B\\SUB"},  // relative to the panel
            {"..", "C:\\A\\B"},        // up from the panel's directory
            {"e:\\x", "E:\\X"},        // another drive
            {"C:", "C:\\A\\B"},        // that drive's own directory
        };
        for (const step& s : steps) {
            SCOPED_TRACE(s.typed);
            change_to(s.typed);
            EXPECT_EQ(panel_directory(), s.directory);
            EXPECT_EQ(error_code, no_error);
        }
        // Shift-F1 is the same command.
        change_to("..", shift_f1);
        EXPECT_EQ(panel_directory(), "C:\\A");
        expect_bar_on("B");
    });
}

TEST(drive_change, a_path_dos_refuses_keeps_the_panel_and_the_old_default_drive) {
    run_scenario([](const scratch_directory& scratch) {
        scratch.make("c/a");
        scratch.make("e/x");
        machine::options o = drive_c(scratch, "a");
        o.drives += ";E=" + scratch.at("e");
        ASSERT_TRUE(start_torv(o));

        // A path DOS refuses; one longer than the panel's path can hold,
        // typed whole or relative to the panel; a drive that is not ready.
        const std::string refused[] = {"E:\\NOWHERE", "C:\\" + std::string(70, 'N'), std::string(75, 'N'),
                                       "A:\\"};
        const char* messages[] = {"Drive or Name Error", "Drive or Name Error", "Drive or Name Error",
                                  "Drive not Ready"};
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(refused[i]);
            press_and_wait('L');
            type_in(refused[i]);
            press_and_wait(enter);
            if (i == 0) press_and_wait(enter);  // the confirmation of a path that qualifies
            dismiss_error(messages[i]);
            EXPECT_EQ(panel_directory(), "C:\\A");
            EXPECT_EQ(dos_get_default_drive(), 2);
            char dos_directory[64];
            ASSERT_FALSE(dos_get_current_dir(0, dos_directory).carry);
            EXPECT_STREQ(dos_directory, "A");
        }

        // Esc at the prompt and "no" to the question change nothing.
        int beeps = machine::beeps();
        press_and_wait('L');
        press_and_wait(esc);
        EXPECT_EQ(machine::beeps() - beeps, 3);  // the editor, the prompt, the command
        press_and_wait('L');
        type_in("e:\\x");
        press_and_wait(enter);
        press_and_wait('n');
        EXPECT_EQ(panel_directory(), "C:\\A");
        EXPECT_FALSE(machine::ended());
    });
}

TEST(drive_change, the_typed_wild_card) {
    run_scenario([](const scratch_directory& scratch) {
        for (const char* name : {"one.txt", "two.txt", "three.c", "longname.txt"})
            scratch.write(std::string("c/") + name, "");
        ASSERT_TRUE(start_torv(drive_c(scratch)));

        press_and_wait(f5);
        EXPECT_TRUE(screen_shows("[Wild card] Input Entry > "));
        int beeps = machine::beeps();
        type_in("txt");
        press_and_wait(enter);
        EXPECT_EQ(machine::beeps() - beeps, 2);
        EXPECT_TRUE(screen_shows("[Wild card] Input Entry > ")) << "the prompt waits for another text";
        EXPECT_EQ(text_after("[Wild card] Input Entry > ", 12), std::string(12, ' '))
            << "its field is empty again";
        type_in("*.txt");
        press_and_wait(enter);
        EXPECT_FALSE(screen_shows("[Wild card]"));
        EXPECT_STREQ(wild_name_mask, "*");
        EXPECT_STREQ(wild_ext_mask, "TXT");
        EXPECT_EQ(mask_selector, 4);
        std::vector<std::string> listed = directory_entries();
        EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()),
                  (std::set<std::string>{"LONGNAME.TXT", "ONE.TXT", "TWO.TXT"}));
        // F5's label "WCard" is the highlighted mask label.
        EXPECT_EQ(machine::text_at(28, 24, 5), "WCard");
        EXPECT_EQ(machine::attribute_at(28, 24), static_cast<uint8_t>(settings_block.attr_key_active));
        EXPECT_EQ(machine::attribute_at(34, 24), static_cast<uint8_t>(settings_block.attr_key_label));

        // Long parts are cut to 8 and 3.
        press_and_wait('W');
        type_in("LONGNAMEX.TXTX");
        press_and_wait(enter);
        EXPECT_STREQ(wild_name_mask, "LONGNAME");
        EXPECT_STREQ(wild_ext_mask, "TX") << "the editor took 12 characters";
        press_and_wait('w');
        type_in("L*.TXTX");
        press_and_wait(enter);
        EXPECT_STREQ(wild_name_mask, "L*");
        EXPECT_STREQ(wild_ext_mask, "TXT");
        EXPECT_EQ(directory_entries(), std::vector<std::string>{"LONGNAME.TXT"});

        // Esc: two more beeps after the editor's, and nothing changes.
        beeps = machine::beeps();
        press_and_wait('W');
        press_and_wait(esc);
        EXPECT_EQ(machine::beeps() - beeps, 3);
        EXPECT_STREQ(wild_name_mask, "L*");
        EXPECT_FALSE(screen_shows("[Wild card]"));
    });
}

}  // namespace

// The directory a drive was left in is removed on the host: entering the
// drive again, by its entry or by its letter, goes to the deepest directory
// of that path that is still there, the root at worst.
TEST(drive_change, a_drive_whose_directory_vanished_is_entered_at_what_is_left) {
    run_scenario([](const scratch_directory& scratch) {
        scratch.make("c/home");
        machine::options o = drive_c(scratch, "home");
        o.drives += ";D=" + scratch.at("d");
        scratch.make("d/a/b/c");
        ASSERT_TRUE(start_torv(o));
        int d_entry = c_entry + 1;
        struct step {
            const char* removed;  // below the scratch directory
            const char* directory;
        } const steps[] = {
            {"d/a/b/c", "D:\\A\\B"},
            {"d/a", "D:\\"},
        };
        for (bool typed : {false, true}) {
            SCOPED_TRACE(typed ? "by its letter" : "by its entry");
            for (const step& s : steps) {
                SCOPED_TRACE(s.removed);
                scratch.make("d/a/b/c");
                change_to("D:\\A\\B\\C");
                ASSERT_EQ(panel_directory(), "D:\\A\\B\\C");
                change_to("C:");
                ASSERT_EQ(panel_directory(), "C:\\HOME");
                std::filesystem::remove_all(scratch.at(s.removed));
                if (typed) {
                    change_to("D:");
                } else {
                    cursor_onto(d_entry);
                    press_and_wait(enter);
                }
                EXPECT_FALSE(panel_scenario::screen_shows("Drive or Name Error"));
                if (panel_scenario::screen_shows("Hit any Key")) press_and_wait('x');
                EXPECT_EQ(panel_directory(), s.directory);
                EXPECT_EQ(error_code, no_error);
                // The drive's own directory follows: it is entered again there.
                change_to("C:");
                change_to("D:");
                EXPECT_EQ(panel_directory(), s.directory);
                change_to("C:");
            }
        }
        // The drive's root itself gone: not ready, until it is back.
        std::filesystem::remove_all(scratch.at("d"));
        cursor_onto(d_entry);
        press_and_wait(enter);
        dismiss_error("Drive not Ready");
        EXPECT_EQ(panel_directory(), "C:\\HOME");
        scratch.make("d");
        cursor_onto(d_entry);
        press_and_wait(enter);
        EXPECT_EQ(panel_directory(), "D:\\");
        EXPECT_EQ(error_code, no_error);
    });
}

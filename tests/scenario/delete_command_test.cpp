// D as the user meets it: the question and what Enter means under each
// option, marked files in table order, the refusals, directories.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "panel/file_entries.h"
#include "panel/marks.h"
#include "panel_scenario.h"
#include "screen/keyboard.h"
#include "settings/settings_block.h"

namespace {

namespace fs = std::filesystem;
using namespace panel_scenario;

// Writes the files on the host before the options are returned, so the first listing made by
// start_torv already holds them. Each file contains its own name.
machine::options files(const scratch_directory& scratch, const std::vector<std::string>& names) {
    for (const std::string& name : names)
        scratch.write("c/" + name, name);
    return drive_c(scratch);
}

// One row of the table below. option_on stands for the option that governs the row, Delete YES for
// a single file or Delete All YES for marked ones, and deleted is the expected fate of A.TXT.
struct enter_case {
    const char* what;
    bool marked;
    bool option_on;
    uint16_t answer;
    bool deleted;
};

TEST(delete_command, enter_answers_as_the_options_say) {
    const enter_case cases[] = {
        {"one file, Delete YES: Enter deletes", false, true, key::enter, true},
        {"one file, Delete NO: Enter keeps", false, false, key::enter, false},
        {"one file, Delete NO: y deletes", false, false, 'y', true},
        {"marked, Delete All NO: Enter keeps", true, false, key::enter, false},
        {"marked, Delete All NO: Y deletes", true, false, 'Y', true},
        {"marked, Delete All YES: Enter deletes", true, true, key::enter, true},
        {"marked, Delete All YES: n keeps", true, true, 'n', false},
    };
    for (const enter_case& c : cases) {
        run_scenario([&c](const scratch_directory& scratch) {
            ASSERT_TRUE(start_torv(files(scratch, {"a.txt", "b.txt"})));
            // A marked row turns Delete YES on whatever option_on says. In "marked, Delete All NO"
            // the two settings are 1 and 0, so Enter keeping the file proves that marked files
            // follow their own option and not the one for a single file.
            settings_block.opt_delete_yes = c.marked || c.option_on ? 1 : 0;
            // Stays 0 for a single file, so "one file, Delete YES" runs with 1 and 0 and cannot
            // pass by way of the other option.
            settings_block.opt_delete_all_yes = c.marked && c.option_on ? 1 : 0;
            if (c.marked) {
                mark_entry("A.TXT");
            } else {
                // With nothing marked the command works on the entry under the bar.
                cursor_onto(index_of("A.TXT"));
            }
            press_and_wait('D');
            const char* question =
                c.marked ? "[Delete] Marked Files   OK (y/n) ? " : "[Delete]  A.TXT  OK (y/n) ? ";
            // The letter after the question is the answer that Enter will give, so it follows the
            // option and not the key pressed next.
            EXPECT_TRUE(screen_shows(std::string(question) + (c.option_on ? "Y" : "N"))) << c.what;
            press_and_wait(c.answer);
            EXPECT_EQ(!fs::exists(scratch.at("c/a.txt")), c.deleted) << c.what;
            EXPECT_TRUE(fs::exists(scratch.at("c/b.txt"))) << c.what;
            EXPECT_EQ(index_of("A.TXT") == -1, c.deleted) << c.what << ": the list is read again";
            // The marks are dropped even when the answer is no: the last row deletes nothing and
            // still ends with none marked.
            EXPECT_EQ(marked_count, 0) << c.what;
        });
    }
}

TEST(delete_command, marked_files_go_in_table_order_and_a_read_only_one_stops_the_rest) {
    run_scenario([](const scratch_directory& scratch) {
        machine::options o = files(scratch, {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"});
        // Without write permission on the host, C.TXT is the file at which the command stops with
        // its message.
        chmod(scratch.at("c/c.txt").c_str(), 0444);
        ASSERT_TRUE(start_torv(o));
        // The order is read from the panel and not assumed, so the test holds however the listing
        // is arranged.
        std::vector<std::string> table;
        for (const std::string& name : directory_entries())
            if (name.ends_with(".TXT")) table.push_back(name);
        ASSERT_EQ(table.size(), 5u);
        // Marked from the last of the table to the first: the order of the
        // marks is not the order of deleting.
        for (auto it = table.rbegin(); it != table.rend(); ++it)
            mark_entry(*it);
        press_and_wait('D');
        press_and_wait('y');
        EXPECT_TRUE(screen_shows("Abnormal Attribute"));
        press_and_wait(key::enter);
        // Files ahead of C.TXT in the table must be gone, while C.TXT and all after it must
        // remain. The flag drops before the check, so C.TXT counts as kept. With the table A, B,
        // C, D, E, only A and B are deleted.
        bool before_locked = true;
        for (const std::string& name : table) {
            if (name == "C.TXT") before_locked = false;
            // The panel lists names in upper case but the host files were created in lower case,
            // and a Linux path must match exactly.
            std::string host = name;
            for (char& ch : host)
                ch = static_cast<char>(std::tolower(ch));
            EXPECT_EQ(fs::exists(scratch.at("c/" + host)), !before_locked) << name;
        }
        chmod(scratch.at("c/c.txt").c_str(), 0644);
    });
}

// A device error is the guard's to report: its own message, no DOS prompt.
TEST(delete_command, a_write_protected_drive_shows_its_message_and_keeps_the_file) {
    run_scenario([](const scratch_directory& scratch) {
        scratch.write("c/a.txt", "a");
        machine::options o = drive_c(scratch);
        // Added to the mapping of C:, so the drive refuses the write although the host directory
        // itself stays writable.
        o.drives += ",readonly";
        ASSERT_TRUE(start_torv(o));
        cursor_onto(index_of("A.TXT"));
        press_and_wait('D');
        press_and_wait(key::enter);
        EXPECT_TRUE(screen_shows("Write protected"));
        press_and_wait(key::enter);
        EXPECT_TRUE(fs::exists(scratch.at("c/a.txt")));
    });
}

TEST(delete_command, escape_stops_before_the_next_file) {
    run_scenario([](const scratch_directory& scratch) {
        ASSERT_TRUE(start_torv(files(scratch, {"a.txt", "b.txt"})));
        mark_entry("A.TXT");
        mark_entry("B.TXT");
        press_and_wait('D');
        // Both keys are queued before the program is waited for, so Escape is already there when
        // deleting begins. Waiting after the y would let both files go before Escape arrived.
        machine::press('y');
        machine::press(0x1B);
        machine::wait_idle();
        EXPECT_TRUE(screen_shows("User Break"));
        press_and_wait(key::enter);
        // The first file survives too: the break is noticed before anything is deleted, not just
        // between two files.
        EXPECT_TRUE(fs::exists(scratch.at("c/a.txt")));
        EXPECT_TRUE(fs::exists(scratch.at("c/b.txt")));
        EXPECT_EQ(marked_count, 0);
    });
}

TEST(delete_command, directories_and_entries_that_are_no_file) {
    run_scenario([](const scratch_directory& scratch) {
        scratch.make("c/empty");
        scratch.write("c/full/inside.txt", "x");
        scratch.make("c/sub");
        ASSERT_TRUE(start_torv(drive_c(scratch)));
        cursor_onto(index_of("FULL"));
        press_and_wait('D');
        // The trailing Y shows that Enter means yes under the settings the program starts with,
        // which the Enter presses in this test rely on.
        EXPECT_TRUE(screen_shows("[Delete]  FULL  OK (y/n) ? Y"));
        press_and_wait(key::enter);
        EXPECT_TRUE(screen_shows("Non Empty Directory"));
        press_and_wait(key::enter);
        EXPECT_TRUE(fs::exists(scratch.at("c/full/inside.txt")));

        cursor_onto(index_of("EMPTY"));
        press_and_wait('D');
        press_and_wait(key::enter);
        EXPECT_FALSE(fs::exists(scratch.at("c/empty")));
        EXPECT_EQ(index_of("EMPTY"), -1);

        // A drive entry only beeps, with nothing asked.
        cursor_onto(index_of("C:"));
        // The count is compared as a difference, since the steps before this may have beeped
        // already.
        int beeps = machine::beeps();
        press_and_wait('D');
        EXPECT_EQ(machine::beeps() - beeps, 1);
        EXPECT_FALSE(screen_shows("[Delete]"));
    });
    // "." and ".." in a subdirectory.
    run_scenario([](const scratch_directory& scratch) {
        scratch.write("c/sub/file.txt", "x");
        ASSERT_TRUE(start_torv(drive_c(scratch, "sub")));
        for (const char* name : {".", ".."}) {
            ASSERT_NE(index_of(name), -1) << name;
            cursor_onto(index_of(name));
            int beeps = machine::beeps();
            // Shift-F8 must meet the same refusal as D: one beep and no question.
            press_and_wait(0x105B, left_shift);  // Shift-F8
            EXPECT_EQ(machine::beeps() - beeps, 1) << name;
            EXPECT_FALSE(screen_shows("[Delete]")) << name;
        }
        EXPECT_TRUE(fs::exists(scratch.at("c/sub/file.txt")));
    });
}

// The marked files are the files the user saw, even when the directory
// changes under the command: another program adds a file, and every delete
// changes the listing too.
TEST(delete_command, marked_aliased_files_are_exactly_the_files_deleted) {
    run_scenario([](const scratch_directory& scratch) {
        // These names do not fit the 8.3 form, so the panel shows them under aliases; REPORT~1.TXT
        // is "report a.txt" and REPORT~2.TXT is "report b.txt".
        scratch.write("c/report a.txt", "1");
        scratch.write("c/report b.txt", "22");
        scratch.write("c/report c.txt", "333");
        ASSERT_TRUE(start_torv(drive_c(scratch)));
        mark_entry("REPORT~1.TXT");
        mark_entry("REPORT~2.TXT");
        // Added after the marks were made, with a name that sorts ahead of the others. If aliases
        // were numbered afresh in name order, REPORT~1.TXT would now mean this file and
        // REPORT~2.TXT "report a.txt", and the wrong pair would be deleted.
        scratch.write("c/report 0.txt", "4444");
        press_and_wait('D');
        press_and_wait('Y');
        EXPECT_FALSE(fs::exists(scratch.at("c/report a.txt")));
        EXPECT_FALSE(fs::exists(scratch.at("c/report b.txt")));
        EXPECT_TRUE(fs::exists(scratch.at("c/report c.txt")));
        EXPECT_TRUE(fs::exists(scratch.at("c/report 0.txt")));
    });
}

}  // namespace

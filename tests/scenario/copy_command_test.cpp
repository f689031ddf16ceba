// The copy command over real files: marked files in marking order, the
// single-file destinations, the same-name menu and its rules, the new-name
// prompt, breaks, free space, and what the panel does afterwards.
#include <gtest/gtest.h>

#include <string>

#include "copy_scenario.h"
#include "core/core_state.h"
#include "errors/error_codes.h"
#include "panel/marks.h"
#include "platform/dos.h"
#include "settings/settings_block.h"

namespace {

using namespace copy_scenario;

// C:\SRC holds A.TXT, B.TXT and C.TXT of one stamp; C:\DST is empty. The
// panel starts in C:\SRC.
machine::options three_files(const scratch_directory& scratch) {
    // Each file holds its own letter three times in upper case: 'a' is 97, less 32 is 65, so a.txt
    // contains "AAA". The checks after a copy build the expected content by the same sum.
    for (const char* name : {"a", "b", "c"}) {
        std::string path = scratch.write(std::string("c/src/") + name + ".txt", std::string(3, name[0] - 32));
        set_mtime(path, stamp());
    }
    scratch.make("c/dst");
    return drive_c(scratch, "src");
}

// Gives the host path of a file below C:\DST. Names are in lower case as they lie on the host, and
// may have a directory in front, as in "new/b.txt".
std::string dst(const scratch_directory& scratch, const std::string& name) {
    return scratch.at("c/dst/" + name);
}

// Puts a namesake into C:\DST. Its content "old" has the same length as the sources' three
// letters, so content and stamp tell a copy from the old file, not the size. The stamp is set
// after the writing, which would otherwise leave the current time; hours of 0 gives it the stamp
// of the sources.
void older_copy_in_dst(const scratch_directory& scratch, const std::string& name, int hours = -1) {
    std::string path = scratch.write("c/dst/" + name, "old");
    set_mtime(path, stamp(hours));
}

TEST(copy_command, marked_files_go_in_marking_order_and_the_menu_answer_holds) {
    run_scenario([](const scratch_directory& scratch) {
        ASSERT_TRUE(start_torv(three_files(scratch)));
        older_copy_in_dst(scratch, "b.txt");
        older_copy_in_dst(scratch, "c.txt");
        // The order C, A, B differs from that of the list. A.TXT has no namesake and lies between
        // the two that have one, so the answer given for C.TXT must also outlast a copy that asks
        // nothing.
        mark("C.TXT");
        mark("A.TXT");
        mark("B.TXT");
        watch_notes();
        type_destination("C:\\DST");
        EXPECT_TRUE(screen_shows("[Copy]  to C:\\DST  OK (y/n) ? Y"));
        press_and_wait(enter);
        // C.TXT, marked first, meets its namesake first.
        ASSERT_TRUE(screen_shows("File with Same Name Exists"));
        EXPECT_TRUE(screen_shows("C.TXT"));
        EXPECT_FALSE(screen_shows("And Attribute is Abnormal"));
        for (const char* line : {"Newer     Copy", "Rename    Copy", "Overwrite Copy", "Does not  Copy"})
            EXPECT_TRUE(screen_shows(line)) << line;
        // The bar starts on "Newer". One step down is "Rename", two are "Overwrite", and Enter
        // takes the line it stands on.
        press_and_wait(down);
        press_and_wait(down);
        press_and_wait(enter);
        machine::watch_program(nullptr);
        // Overwrite holds for B.TXT without a question.
        EXPECT_FALSE(screen_shows("File with Same Name Exists"));
        // Besides the content, the stamp is compared: a copy has to carry the time of its source,
        // not the time at which it was made.
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
            EXPECT_EQ(read_file(dst(scratch, name)), std::string(3, name[0] - 32)) << name;
            EXPECT_EQ(mtime_of(dst(scratch, name)), stamp()) << name;
        }
        // rfind with position 0 is a test for a prefix, which leaves out other notes. Comparing
        // the whole list then checks the order and also that each of these small files was noted
        // once.
        std::vector<std::string> copying;
        for (const std::string& n : notes)
            if (n.rfind("Copying ", 0) == 0) copying.push_back(n);
        EXPECT_EQ(copying,
                  (std::vector<std::string>{"Copying C.TXT to C:\\DST\\", "Copying A.TXT to C:\\DST\\",
                                            "Copying B.TXT to C:\\DST\\"}));
        // A copy within the panel's drive re-reads it and clears the marks.
        EXPECT_EQ(marked_count, 0);
    });
}

TEST(copy_command, the_menu_comes_again_for_an_abnormal_target_and_every_time_when_stepwise) {
    run_scenario([](const scratch_directory& scratch) {
        ASSERT_TRUE(start_torv(three_files(scratch)));
        older_copy_in_dst(scratch, "a.txt");
        older_copy_in_dst(scratch, "b.txt");
        older_copy_in_dst(scratch, "c.txt");
        // The carry flag is how DOS reports a failed call, so this stops the test if the attribute
        // could not be set. Without read-only on B.TXT the second menu would never come.
        ASSERT_FALSE(dos_set_attributes("C:\\DST\\B.TXT", dos_attr::read_only | dos_attr::archive).carry);
        for (const char* name : {"A.TXT", "B.TXT", "C.TXT"})
            mark(name);
        copy_to("C:\\DST");
        ASSERT_TRUE(screen_shows("A.TXT"));
        press_and_wait(down);
        press_and_wait(down);
        press_and_wait(enter);
        // The read-only B.TXT asks again, with the warning.
        ASSERT_TRUE(screen_shows("File with Same Name Exists"));
        EXPECT_TRUE(screen_shows("B.TXT"));
        EXPECT_TRUE(screen_shows("And Attribute is Abnormal"));
        press_and_wait(down);
        press_and_wait(down);
        press_and_wait(enter);
        // C.TXT follows the rule without a question.
        EXPECT_FALSE(screen_shows("File with Same Name Exists"));
        for (const char* name : {"a.txt", "b.txt", "c.txt"})
            EXPECT_EQ(read_file(dst(scratch, name)), std::string(3, name[0] - 32)) << name;

        // With "Stepwise Asking" every namesake asks; "Does not" skips one.
        settings_block.opt_stepwise_asking = 1;
        // The first round has left the sources' contents in DST. The old text has to be put back,
        // or a skipped file could not be told from a copied one.
        for (const char* name : {"a.txt", "b.txt", "c.txt"})
            older_copy_in_dst(scratch, name);
        for (const char* name : {"A.TXT", "B.TXT", "C.TXT"})
            mark(name);
        copy_to("C:\\DST");
        for (const char* name : {"A.TXT", "B.TXT", "C.TXT"}) {
            ASSERT_TRUE(screen_shows("File with Same Name Exists")) << name;
            EXPECT_TRUE(screen_shows(name));
            // From the first of the four lines one step up goes round to the last, "Does not"; two
            // steps down reach "Overwrite". The different answer in the middle also shows that
            // with this option no answer is carried over to the next file.
            if (std::string(name) == "B.TXT")
                press_and_wait(up);  // "Does not  Copy"
            else {
                press_and_wait(down);
                press_and_wait(down);
            }
            press_and_wait(enter);
        }
        EXPECT_EQ(read_file(dst(scratch, "a.txt")), "AAA");
        EXPECT_EQ(read_file(dst(scratch, "b.txt")), "old");
        EXPECT_EQ(read_file(dst(scratch, "c.txt")), "CCC");
    });
}

TEST(copy_command, newer_copies_only_a_newer_source_and_notes_the_skip) {
    run_scenario([](const scratch_directory& scratch) {
        ASSERT_TRUE(start_torv(three_files(scratch)));
        // Equal stamps are the edge of the rule: a source is newer only when its time is strictly
        // later, so A.TXT must be skipped, while B.TXT with a target two hours older is copied.
        older_copy_in_dst(scratch, "a.txt", 0);  // the same stamp
        older_copy_in_dst(scratch, "b.txt", -2);
        mark("A.TXT");
        mark("B.TXT");
        watch_notes();
        // The machine's count of beeps runs on, so the number before the command is kept and only
        // the difference is judged.
        int beeps = machine::beeps();
        copy_to("C:\\DST");
        press_and_wait(enter);  // "Newer     Copy"
        machine::watch_program(nullptr);
        EXPECT_TRUE(noted("Dose not copy A.TXT"));
        EXPECT_GE(machine::beeps() - beeps, 2) << "the skip's beep and the end's";
        EXPECT_EQ(read_file(dst(scratch, "a.txt")), "old");
        EXPECT_EQ(read_file(dst(scratch, "b.txt")), "BBB");
        EXPECT_FALSE(screen_shows("Hit any Key !")) << "a skip is no failure";
    });
}

TEST(copy_command, rename_asks_a_new_name_and_refuses_bad_ones) {
    run_scenario([](const scratch_directory& scratch) {
        ASSERT_TRUE(start_torv(three_files(scratch)));
        older_copy_in_dst(scratch, "a.txt");
        older_copy_in_dst(scratch, "b.txt");
        scratch.make("c/dst/subdir");
        settings_block.opt_preserve_attrib = 1;
        // Hidden is the attribute that must not reach the copy. The option to preserve attributes
        // is on, so an ordinary copy would be expected to keep it, and only the rule for renamed
        // copies can drop it.
        ASSERT_FALSE(dos_set_attributes("C:\\SRC\\A.TXT", dos_attr::hidden | dos_attr::archive).carry);
        bar_onto("A.TXT");
        watch_notes();
        copy_to("C:\\DST");
        press_and_wait(down);
        press_and_wait(enter);  // "Rename    Copy"
        ASSERT_TRUE(screen_shows("Input New File Name > A.TXT"));
        EXPECT_TRUE(screen_shows("In  C:\\DST"));
        // The beeps that the answer "y" brings.
        auto answer = [](const std::string& name) {
            // The prompt already holds the old name. A DOS name has at most 8 + 1 + 3 = 12
            // characters, so 13 backspaces empty the field whatever it holds.
            for (int i = 0; i < 13; ++i)
                press_and_wait(0x08);
            type_slowly(name);
            press_and_wait(enter);
            EXPECT_TRUE(screen_shows("Rename Copy To C:\\DST\\" + name + "  OK? (y/n)"))
                << name << screen_dump();
            // The count is taken after the name is typed and confirmed, so that beeps from the
            // editing, such as a backspace in an empty field, are not taken for the refusal.
            int beeps = machine::beeps();
            press_and_wait('y');
            return machine::beeps() - beeps;
        };
        // One name for each rule: nine characters before the dot, nothing before the dot, four
        // characters after it, and a name already used in DST. The first is 12 characters long in
        // all, so it is the limit of eight that refuses it and not the whole length. Each must
        // bring the prompt back rather than end the command.
        for (const char* refused : {"ABCDEFGHI.TX", ".TXT", "A.TEXT", "B.TXT"}) {
            EXPECT_EQ(answer(refused), 1) << refused;
            EXPECT_TRUE(screen_shows("Input New File Name > ")) << refused;
        }
        (void)answer("NEW.TXT");
        machine::watch_program(nullptr);
        EXPECT_TRUE(noted("Renamecopying C:\\SRC\\A.TXT to C:\\DST\\NEW.TXT"));
        EXPECT_EQ(read_file(dst(scratch, "new.txt")), "AAA");
        // The namesake that caused the question must be left alone when the copy goes to a new
        // name.
        EXPECT_EQ(read_file(dst(scratch, "a.txt")), "old");
        EXPECT_EQ(mtime_of(dst(scratch, "new.txt")), stamp());
        dos_result attr = dos_get_attributes("C:\\DST\\NEW.TXT");
        EXPECT_EQ(attr.ax, dos_attr::archive) << "a renamed copy is plain, preserve or not";

        // A name DOS refuses to create (a directory has it) ends the command.
        copy_to("C:\\DST");
        press_and_wait(down);
        press_and_wait(enter);
        (void)answer("SUBDIR");
        EXPECT_TRUE(error_shown_then_closed("User Break"));
    });
}

TEST(copy_command, a_renamed_copy_whose_note_would_not_fit_is_made_with_the_note_cut) {
    run_scenario([](const scratch_directory& scratch) {
        machine::options o = three_files(scratch);
        o.columns = 100;  // room on the row for the whole 79 bytes of a note
        std::string deep = "DDDDDDD1\\DDDDDDD2\\DDDDDDD3\\DDDDDDD4\\DDDDDDD5";
        std::string host = "c/ddddddd1/ddddddd2/ddddddd3/ddddddd4/ddddddd5";
        // A namesake has to lie in the deep directory, or the menu with "Rename" would not appear.
        // Writing it also makes the five levels on the host.
        set_mtime(scratch.write(host + "/a.txt", "old"), stamp(-1));
        ASSERT_TRUE(start_torv(o));
        bar_onto("A.TXT");
        watch_notes();
        copy_to("C:\\" + deep);
        press_and_wait(down);
        press_and_wait(enter);  // "Rename    Copy"
        for (int i = 0; i < 13; ++i)
            press_and_wait(0x08);
        type_slowly("NEW.TXT");
        press_and_wait(enter);
        press_and_wait('y');
        machine::watch_program(nullptr);
        EXPECT_FALSE(screen_shows("Hit any Key !")) << screen_dump();
        EXPECT_EQ(read_file(scratch.at(host + "/new.txt")), "AAA");
        EXPECT_EQ(read_file(scratch.at(host + "/a.txt")), "old");
        // 85 bytes in full; the note keeps the first 79.
        std::string note = "Renamecopying C:\\SRC\\A.TXT to C:\\" + deep + "\\NEW.TXT";
        // The note has 14 bytes for "Renamecopying ", 12 for the source, 4 for " to ", 3 for the
        // drive and root, 44 for the five levels and 8 for the new name: 85. Cut to 79 it ends in
        // the backslash and the N of NEW.TXT, while the file itself must get the full name.
        EXPECT_TRUE(noted(note.substr(0, 79))) << screen_dump();
    });
}

TEST(copy_command, esc_in_the_menu_or_between_files_is_a_user_break_with_earlier_copies_kept) {
    run_scenario([](const scratch_directory& scratch) {
        ASSERT_TRUE(start_torv(three_files(scratch)));
        older_copy_in_dst(scratch, "b.txt");
        mark("A.TXT");
        mark("B.TXT");
        mark("C.TXT");
        copy_to("C:\\DST");
        ASSERT_TRUE(screen_shows("B.TXT"));
        press_and_wait(esc);
        EXPECT_TRUE(error_shown_then_closed("User Break"));
        // A.TXT has no namesake and was copied before the menu came up for B.TXT; the break must
        // not take it back. B.TXT keeps its old content and C.TXT is not begun.
        EXPECT_EQ(read_file(dst(scratch, "a.txt")), "AAA");
        EXPECT_EQ(read_file(dst(scratch, "b.txt")), "old");
        EXPECT_FALSE(fs::exists(dst(scratch, "c.txt")));

        // Esc typed while the first file is copied stops before the next.
        fs::remove(dst(scratch, "a.txt"));
        for (const char* name : {"A.TXT", "B.TXT", "C.TXT"})
            mark(name);
        copy_to("C:\\DST");
        ASSERT_TRUE(screen_shows("B.TXT"));
        press_and_wait(down);
        press_and_wait(down);
        // Both keys are pressed without waiting, so Esc already lies in the keyboard when Enter
        // starts the copy of B.TXT. Waiting after Enter would let the whole command finish first.
        machine::press(enter);
        machine::press(esc);
        machine::wait_idle();
        EXPECT_TRUE(error_shown_then_closed("User Break"));
        // The break takes effect between files: the copy under way is completed, and only the next
        // one is left out.
        EXPECT_EQ(read_file(dst(scratch, "b.txt")), "BBB");
        EXPECT_FALSE(fs::exists(dst(scratch, "c.txt")));
    });
}

TEST(copy_command, the_single_file_goes_into_a_directory_or_to_a_typed_name) {
    run_scenario([](const scratch_directory& scratch) {
        ASSERT_TRUE(start_torv(three_files(scratch)));
        scratch.write("c/dst/other.txt", "other");
        scratch.make("c/dst/new");
        settings_block.opt_preserve_attrib = 1;
        // Read-only and archive are set together, so the checks of the copies can tell preserved
        // attributes from a plain new file, which has archive alone.
        ASSERT_FALSE(dos_set_attributes("C:\\SRC\\A.TXT", dos_attr::read_only | dos_attr::archive).carry);
        bar_onto("A.TXT");

        copy_to("C:\\DST");
        EXPECT_EQ(read_file(dst(scratch, "a.txt")), "AAA");
        EXPECT_EQ(dos_get_attributes("C:\\DST\\A.TXT").ax, dos_attr::read_only | dos_attr::archive);

        // A new name in an existing directory.
        copy_to("C:\\DST\\NEW\\B.TXT");
        ASSERT_TRUE(screen_shows("[Rename Copy]  to C:\\DST\\NEW\\B.TXT  OK (y/n) ? Y")) << screen_dump();
        press_and_wait(enter);
        EXPECT_EQ(read_file(dst(scratch, "new/b.txt")), "AAA");
        EXPECT_EQ(mtime_of(dst(scratch, "new/b.txt")), stamp());
        // Here the attributes come along, unlike with "Rename" in the same-name menu, whose copy
        // is plain even with this option on.
        EXPECT_EQ(dos_get_attributes("C:\\DST\\NEW\\B.TXT").ax, dos_attr::read_only | dos_attr::archive);

        // Over another existing file; "no" is a user break.
        copy_to("C:\\DST\\OTHER.TXT");
        ASSERT_TRUE(screen_shows("[Rename OverWrite Copy]  to C:\\DST\\OTHER.TXT  OK (y/n) ? Y"));
        press_and_wait('n');
        EXPECT_TRUE(error_shown_then_closed("User Break"));
        EXPECT_EQ(read_file(dst(scratch, "other.txt")), "other");
        // The same destination again, now with yes: the first answer must have left neither the
        // file changed nor the command unable to run once more.
        copy_to("C:\\DST\\OTHER.TXT");
        press_and_wait('y');
        EXPECT_EQ(read_file(dst(scratch, "other.txt")), "AAA");

        // The file's own name in another directory means that directory.
        scratch.make("c/dst2");
        copy_to("C:\\DST2\\A.TXT");
        EXPECT_EQ(read_file(scratch.at("c/dst2/a.txt")), "AAA");

        // A directory that does not exist.
        copy_to("C:\\NONE\\B.TXT");
        EXPECT_TRUE(error_shown_then_closed("Drive or Name Error"));
    });
}

TEST(copy_command, the_panels_own_directory_is_refused_however_it_is_named) {
    run_scenario([](const scratch_directory& scratch) {
        ASSERT_TRUE(start_torv(three_files(scratch)));
        mark("A.TXT");
        // All four come to C:\SRC: its full path, an empty answer, the current directory, and a
        // way through DST and back up. The mark must survive each refusal, because the next round
        // of the loop copies with it again.
        for (const char* destination : {"C:\\SRC", "", ".", "C:\\DST\\..\\SRC"}) {
            copy_to(destination);
            EXPECT_TRUE(error_shown_then_closed("Drive or Name Error")) << destination;
            EXPECT_EQ(marked_count, 1) << "nothing done: the panel stays as it was";
        }
        press_and_wait('\t');  // the mark off again
        // The single file named by its own path would be written over itself.
        bar_onto("A.TXT");
        copy_to("C:\\SRC\\A.TXT");
        EXPECT_TRUE(error_shown_then_closed("Drive or Name Error"));
        EXPECT_EQ(read_file(scratch.at("c/src/a.txt")), "AAA");
        // Content alone would not show a file written over with its own bytes; the unchanged stamp
        // shows that it was not written.
        EXPECT_EQ(mtime_of(scratch.at("c/src/a.txt")), stamp());
    });
}

// Whether the list shows any mark (a number or the mark symbol, left of a
// name) at the moment of the look.
bool marks_on_screen = false;
// Looks at the two cells left of the names in both columns of the list; with 25 rows that is rows
// 5 to 21. It can only raise marks_on_screen, so whoever wants a fresh answer must lower the flag
// first.
void look_for_marks() {
    for (int row = 5; row <= machine::rows() - 4; ++row)
        for (int x : {1, 2, 40, 41})
            if (machine::character_at(x, row) != ' ') marks_on_screen = true;
}
// The last wait (by the machine's count) during which marks showed.
int last_wait_with_marks = 0;
// Called by the machine while the program runs. It overwrites the number as long as marks are
// seen, so after the command last_wait_with_marks stands at the last such wait and no longer grows
// once the marks are gone.
void note_waits_with_marks() {
    marks_on_screen = false;
    look_for_marks();
    if (marks_on_screen) last_wait_with_marks = machine::delay_ticks();
}

TEST(copy_command, the_marks_leave_the_screen_before_the_end_pause) {
    run_scenario([](const scratch_directory& scratch) {
        ASSERT_TRUE(start_torv(three_files(scratch)));
        mark("C.TXT");
        mark("A.TXT");
        // A check of the look itself: were the marks drawn in other cells, it would find none and
        // the test below would pass for the wrong reason.
        look_for_marks();
        ASSERT_TRUE(marks_on_screen) << "the marks are seen where they are drawn";
        type_destination("C:\\DST");
        int waits_before = machine::delay_ticks();
        // The watcher is set between the typed destination and the Enter that confirms it, so it
        // sees the waits of the copying and its end rather than those of the typing.
        machine::watch_program(note_waits_with_marks);
        press_and_wait(enter);
        machine::watch_program(nullptr);
        EXPECT_EQ(read_file(dst(scratch, "c.txt")), "CCC");
        // With a count of 100 here, the pause took the waits after 70. Marks last seen at 70 are
        // in order; marks at 71 would still have been on the screen during the pause.
        int waits_after = machine::delay_ticks();
        ASSERT_GE(waits_after - waits_before, 30) << "the end pause ran";
        // The pause's 30 waits are the command's last.
        EXPECT_LE(last_wait_with_marks, waits_after - 30);
        EXPECT_EQ(marked_count, 0);
    });
}

TEST(copy_command, nothing_to_copy_beeps_twice_and_pauses) {
    run_scenario([](const scratch_directory& scratch) {
        ASSERT_TRUE(start_torv(three_files(scratch)));
        struct nothing_case {
            const char* bar_on;
            uint8_t shift_flags;  // Shift with C: the make-dir copy
        } const cases[] = {{"..", 0}, {".", 0}, {"DST", 0x02}};
        // This is C:\SRC\DST, not the C:\DST of the other tests. It is made while the program
        // runs, so the panel knows it only after reading the directory again, and it holds
        // nothing.
        scratch.make("c/src/dst");
        press_and_wait(key::backspace);  // read again: DST is listed
        press_and_wait(key::enter);
        for (const nothing_case& c : cases) {
            SCOPED_TRACE(c.bar_on);
            bar_onto(c.bar_on);
            int beeps = machine::beeps();
            int waits = machine::delay_ticks();
            press_and_wait('c', c.shift_flags);
            EXPECT_EQ(machine::beeps() - beeps, 2);
            // Each beep takes 10 waits and the pause at the end 30, so at least 50 must have
            // passed.
            EXPECT_GE(machine::delay_ticks() - waits, 2 * 10 + 30) << "two beeps and the pause";
            EXPECT_FALSE(screen_shows("Input Drive, Path")) << "nothing is asked";
        }
    });
}

TEST(copy_command, another_drive_keeps_the_marks) {
    run_scenario([](const scratch_directory& scratch) {
        machine::options o = three_files(scratch);
        o.drives += ";D=" + scratch.make("d");
        ASSERT_TRUE(start_torv(o));
        mark("C.TXT");
        mark("B.TXT");
        copy_to("D:\\");
        EXPECT_EQ(read_file(scratch.at("d/b.txt")), "BBB");
        EXPECT_EQ(read_file(scratch.at("d/c.txt")), "CCC");
        // The same copy within the panel's drive leaves no marks, as the first test shows; here
        // both stay, ready for a copy to one more drive.
        EXPECT_EQ(marked_count, 2) << "another drive re-reads the panel but keeps its marks";
    });
}

TEST(copy_command, a_destination_drive_that_is_not_ready_is_reported_and_nothing_happens) {
    run_scenario([](const scratch_directory& scratch) {
        machine::options o = three_files(scratch);
        o.drives += ";E=" + scratch.make("e");  // D: lies in the gap: an empty floppy drive
        ASSERT_TRUE(start_torv(o));
        mark("A.TXT");
        type_destination("D:\\");
        EXPECT_TRUE(error_shown_then_closed("Drive not Ready")) << screen_dump();
        EXPECT_EQ(marked_count, 1);
        // Tab takes the mark off A.TXT. With a mark left, the command would act on the marked file
        // and not on the drive under the bar.
        press_and_wait('\t');
        bar_onto("C:");  // a tree copy of the drive
        type_destination("D:\\");
        EXPECT_TRUE(error_shown_then_closed("Drive not Ready")) << screen_dump();
        // E: is the drive next to the gap; finding it empty shows that nothing meant for D: was
        // sent there instead.
        EXPECT_TRUE(fs::is_empty(scratch.at("e")));
    });
}

TEST(copy_command, a_file_reached_through_two_drive_letters_is_never_copied_over_itself) {
    run_scenario([](const scratch_directory& scratch) {
        machine::options o = three_files(scratch);
        o.drives += ";D=" + scratch.at("c");  // D: is C:'s root again
        ASSERT_TRUE(start_torv(o));
        mark("A.TXT");
        copy_to("D:\\SRC");
        // D:\SRC and C:\SRC differ as paths, so the refusal of the panel's own directory does not
        // catch this case. The source turns up in the target as its own namesake, and the menu
        // comes.
        ASSERT_TRUE(screen_shows("File with Same Name Exists")) << screen_dump();
        press_and_wait(down);
        press_and_wait(down);
        press_and_wait(enter);  // "Overwrite Copy"
        EXPECT_TRUE(error_shown_then_closed("Write Error"));
        // Creating a file of this name in the usual way would cut it to zero length before
        // anything was read from it. The three letters still being there show that the program
        // noticed in time.
        EXPECT_EQ(read_file(scratch.at("c/src/a.txt")), "AAA");
    });
}

TEST(copy_command, copies_keep_long_host_names) {
    run_scenario([](const scratch_directory& scratch) {
        machine::options o = three_files(scratch);
        scratch.write("c/src/A Long Host Name.text", "long");
        o.drives += ";D=" + scratch.make("d");
        ASSERT_TRUE(start_torv(o));
        int long_name = -1;
        // The panel lists the file under a short DOS name made from the long one, so only its
        // beginning is compared. Entries before drive_entry_count are drives and are passed over.
        for (int i = drive_entry_count; i < entry_count; ++i)
            if (std::string(entry_table[i].name).rfind("ALONG", 0) == 0) long_name = i;
        // Without a match long_name stays -1 and must not be used as an index; ASSERT returns from
        // the scenario here.
        ASSERT_GE(long_name, 0);
        mark(entry_text(long_name));
        copy_to("D:\\");
        EXPECT_EQ(read_file(scratch.at("d/A Long Host Name.text")), "long");
    });
}

TEST(copy_command, a_file_bigger_than_the_free_space_is_disk_full_before_anything_is_written) {
    run_scenario([](const scratch_directory& scratch) {
        small_file_system small(256);
        // GTEST_SKIP returns from the lambda only, which is enough here because nothing follows
        // the scenario in this test.
        if (!small.ok()) GTEST_SKIP() << "needs root to mount a tmpfs";
        machine::options o = three_files(scratch);
        scratch.write("c/src/big.bin", std::string(400 * 1024, 'x'));
        o.drives += ";D=" + small.path();
        ASSERT_TRUE(start_torv(o));
        mark("A.TXT");
        // The file that is too big is marked between two small ones: A.TXT must arrive before it,
        // and B.TXT, though it would fit, must not be copied after the error.
        mark("BIG.BIN");
        mark("B.TXT");
        copy_to("D:\\");
        EXPECT_TRUE(error_shown_then_closed("Disk Full"));
        EXPECT_EQ(read_file(small.path() + "/a.txt"), "AAA");
        EXPECT_FALSE(fs::exists(small.path() + "/big.bin"));
        EXPECT_FALSE(fs::exists(small.path() + "/b.txt"));

        // Over a namesake only the growth must fit: 200 KiB over 160 KiB
        // goes with less than 200 KiB free.
        set_mtime(scratch.write("c/src/mid.bin", std::string(200 * 1024, 'm')), stamp());
        {
            std::ofstream old_mid(small.path() + "/mid.bin", std::ios::binary);
            old_mid << std::string(160 * 1024, 'o');
        }
        // The block above ends the stream's life and so flushes and closes it. Were it still open,
        // a later write would replace this stamp with the current time.
        set_mtime(small.path() + "/mid.bin", stamp(-1));
        // MID.BIN was put there from the host, behind the program's back, so the panel has to read
        // its directory before the file can be marked.
        redraw_level = 2;  // marks off, the directory read again
        machine::wait_idle();
        mark("MID.BIN");
        copy_to("D:\\");
        press_and_wait(down);
        press_and_wait(down);
        press_and_wait(enter);  // "Overwrite Copy"
        EXPECT_FALSE(screen_shows("Hit any Key !")) << screen_dump();
        // Only 200 - 160 = 40 KiB are new. A check against the full 200 KiB would have refused the
        // copy, and the full size here shows that it was not cut short.
        EXPECT_EQ(fs::file_size(small.path() + "/mid.bin"), 200u * 1024);
    });
}

TEST(copy_command, a_big_file_shows_its_percentage_and_a_small_one_none) {
    run_scenario([](const scratch_directory& scratch) {
        machine::options o = three_files(scratch);
        scratch.write("c/src/big.bin", std::string(3 << 20, 'x'));
        ASSERT_TRUE(start_torv(o));
        mark("BIG.BIN");
        mark("A.TXT");
        watch_notes();
        copy_to("C:\\DST");
        machine::watch_program(nullptr);
        std::vector<int> percents;
        for (const std::string& n : notes) {
            // Keeps only the notes of this file that end in a figure. The prefix is tested first,
            // so back() is never called on an empty note.
            if (n.rfind("Copying BIG.BIN to C:\\DST\\", 0) != 0 || n.back() != '%') continue;
            // The figure starts after the last space, and stoi stops at the percent sign: a note
            // ending in " 57%" gives 57.
            percents.push_back(std::stoi(n.substr(n.rfind(' ') + 1)));
        }
        // This has to be an ASSERT: back() on an empty vector is undefined.
        ASSERT_FALSE(percents.empty());
        EXPECT_EQ(percents.back(), 100);
        for (std::size_t i = 1; i < percents.size(); ++i)
            EXPECT_GT(percents[i], percents[i - 1]) << "written again only when it changes";
        // 3 MiB are 96 blocks of 32 KiB, and each moves the figure by a little over one percent,
        // so nearly every block brings a new one. The limit of 90 leaves some slack.
        EXPECT_GE(percents.size(), 90u) << "3 MiB in 32 KiB blocks: about one figure per block";
        for (const std::string& n : notes) {
            // The whole note is compared, so a percentage behind the name of the small file would
            // fail.
            if (n.rfind("Copying A.TXT", 0) == 0) {
                EXPECT_EQ(n, "Copying A.TXT to C:\\DST\\");
            }
        }
        EXPECT_EQ(fs::file_size(dst(scratch, "big.bin")), 3u << 20);
    });
}

TEST(copy_command, a_note_too_long_for_its_buffer_is_cut_and_the_copy_made) {
    run_scenario([](const scratch_directory& scratch) {
        machine::options o = three_files(scratch);
        o.double_byte = true;
        o.columns = 100;  // room on the row for the whole 79 bytes of a note
        // "Copying A.TXT to C:\" and six levels come to 74 bytes; the
        // double-byte level's third character would take bytes 78 and 79,
        // one past the note's room, so the note ends before it.
        const std::string kana = "\x82\xA0";  // the host's UTF-8 "\xE3\x81\x82"
        std::string deep =
            "DDDDDDD1\\DDDDDDD2\\DDDDDDD3\\DDDDDDD4\\DDDDDDD5\\DDDDDDD6\\" + kana + kana + kana;
        std::string host =
            "c/ddddddd1/ddddddd2/ddddddd3/ddddddd4/ddddddd5/ddddddd6/"
            "\xE3\x81\x82\xE3\x81\x82\xE3\x81\x82";
        // The same directory by its host name: the three characters are nine bytes here but six in
        // the typed path, and it is the typed form that counts toward the length of the note.
        scratch.make(host);
        ASSERT_TRUE(start_torv(o));
        bar_onto("A.TXT");
        watch_notes();
        copy_to("C:\\" + deep);
        machine::watch_program(nullptr);
        EXPECT_FALSE(screen_shows("Hit any Key !")) << screen_dump();
        EXPECT_EQ(read_file(scratch.at(host + "/a.txt")), "AAA");
        std::string note = "Copying A.TXT to C:\\" + deep + "\\";
        // 74 bytes and two whole characters of 2 bytes make 78. The note stops one byte short of
        // its room rather than keep half of the third character.
        EXPECT_TRUE(noted(note.substr(0, 78))) << (notes.empty() ? "" : notes.back());
        for (const std::string& n : notes)
            EXPECT_LE(n.size(), 79u) << n;
    });
}

TEST(copy_command, with_only_the_plain_buffer_free_a_verified_copy_says_so_and_a_plain_one_copies) {
    run_scenario([](const scratch_directory& scratch) {
        machine::options o = three_files(scratch);
        o.memory_bytes = 48 * 1024;  // the 32 KiB buffer fits, the 64 KiB one with read-back does not
        ASSERT_TRUE(start_torv(o));
        settings_block.opt_verify_copy = 1;
        bar_onto("A.TXT");
        copy_to("C:\\DST");
        EXPECT_TRUE(error_shown_then_closed("Insuffient Memory")) << screen_dump();
        // The memory is asked for before the target is created, so the failure must not leave an
        // empty A.TXT behind.
        EXPECT_FALSE(fs::exists(dst(scratch, "a.txt")));

        // Only the option changes, the memory stays the same. The copy that now goes through shows
        // that the read-back was what did not fit.
        settings_block.opt_verify_copy = 0;
        bar_onto("A.TXT");
        copy_to("C:\\DST");
        EXPECT_FALSE(screen_shows("Hit any Key !")) << screen_dump();
        EXPECT_EQ(read_file(dst(scratch, "a.txt")), "AAA");
    });
}

}  // namespace

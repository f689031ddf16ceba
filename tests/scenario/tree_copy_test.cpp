// The tree copy and the make-dir copy over real directories: whole trees,
// drive roots, merging through the same-name rules, things in the way, a
// destination inside the source, and only the missing levels made.
#include <gtest/gtest.h>

#include <string>

#include "copy_scenario.h"
#include "panel/file_list.h"
#include "platform/dos.h"
#include "platform/host/dos/linux/fault_seams.h"
#include "settings/settings_block.h"

namespace {

using namespace copy_scenario;

// C:\SRC\TREE with files at three levels, an empty directory, a hidden and
// a system file; the panel in C:\SRC.
machine::options a_tree(const scratch_directory& scratch) {
    // Each level gets a stamp of its own, so a copy that gave every file one time, or the time of
    // copying, would show.
    set_mtime(scratch.write("c/src/tree/top.txt", "top"), stamp());
    set_mtime(scratch.write("c/src/tree/sub/mid.txt", "mid"), stamp(1));
    set_mtime(scratch.write("c/src/tree/sub/deeper/low.txt", "low"), stamp(2));
    scratch.write("c/src/tree/hid.txt", "hidden");
    scratch.write("c/src/tree/sys.txt", "system");
    scratch.make("c/src/tree/sub/empty");
    return drive_c(scratch, "src");
}

// Goes through DOS, as the host's files have no hidden or system bit to write, and so needs the
// program started with C: mapped. A failed ASSERT leaves only this function; the calling test goes
// on.
void hide_and_mark_system() {
    ASSERT_FALSE(dos_set_attributes("C:\\SRC\\TREE\\HID.TXT", dos_attr::hidden | dos_attr::archive).carry);
    ASSERT_FALSE(dos_set_attributes("C:\\SRC\\TREE\\SYS.TXT", dos_attr::system | dos_attr::archive).carry);
}

// Bar on entry, C (or another copy key), the destination, Enter; then the
// "[Dircopy]" question waits.
void dircopy(const std::string& entry, const std::string& destination, uint16_t key = 'c') {
    bar_onto(entry);
    type_destination(destination, key);
}

TEST(tree_copy, a_directory_tree_is_copied_whole_with_its_notes) {
    run_scenario([](const scratch_directory& scratch) {
        ASSERT_TRUE(start_torv(a_tree(scratch)));
        hide_and_mark_system();
        // The attribute checks below are about copies made with this option on; it is set after
        // the start, directly in the program's settings.
        settings_block.opt_preserve_attrib = 1;
        // The notes come while the copy runs, so they have to be gathered from before the Enter
        // that starts it until watch_program(nullptr).
        watch_notes();
        dircopy("TREE", "C:\\OUT");
        ASSERT_TRUE(screen_shows("[Dircopy]  to C:\\OUT  OK (y/n) ? Y")) << screen_dump();
        press_and_wait(enter);
        machine::watch_program(nullptr);
        std::string out = scratch.at("c/out");
        EXPECT_EQ(read_file(out + "/top.txt"), "top");
        EXPECT_EQ(read_file(out + "/sub/mid.txt"), "mid");
        EXPECT_EQ(read_file(out + "/sub/deeper/low.txt"), "low");
        EXPECT_EQ(mtime_of(out + "/sub/deeper/low.txt"), stamp(2));
        // No file leads the copy into this directory, so it shows that directories are made for
        // their own sake.
        EXPECT_TRUE(fs::is_directory(out + "/sub/empty"));
        EXPECT_TRUE(fs::is_empty(out + "/sub/empty"));
        EXPECT_FALSE(fs::exists(out + "/tree")) << "the chosen directory itself is not made again";
        EXPECT_EQ(read_file(out + "/hid.txt"), "hidden");
        EXPECT_EQ(read_file(out + "/sys.txt"), "system");
        // The whole attribute word is compared, so a stray bit such as read-only would fail as
        // well as a missing one.
        EXPECT_EQ(dos_get_attributes("C:\\OUT\\HID.TXT").ax, dos_attr::hidden | dos_attr::archive);
        EXPECT_EQ(dos_get_attributes("C:\\OUT\\SYS.TXT").ax, dos_attr::system | dos_attr::archive);
        for (const char* made : {"C:\\OUT", "C:\\OUT\\SUB", "C:\\OUT\\SUB\\EMPTY", "C:\\OUT\\SUB\\DEEPER"})
            EXPECT_TRUE(noted(std::string("Directory ") + made + " is Made.")) << made;
        ASSERT_FALSE(notes.empty());
        EXPECT_TRUE(noted("Directory Copy Success"));
        // This line belongs to the error box, so its absence means that no error is waiting for a
        // key.
        EXPECT_FALSE(screen_shows("Hit any Key !"));
    });
}

TEST(tree_copy, directories_and_files_keep_their_long_host_names) {
    run_scenario([](const scratch_directory& scratch) {
        // Neither name fits DOS's eight and three characters, so a copy that worked from the short
        // names alone would leave those on the host instead.
        scratch.write("c/src/tree/Long Directory Name/Long File Name.text", "inner");
        ASSERT_TRUE(start_torv(drive_c(scratch, "src")));
        dircopy("TREE", "C:\\OUT");
        press_and_wait(enter);
        EXPECT_EQ(read_file(scratch.at("c/out/Long Directory Name/Long File Name.text")), "inner");
    });
}

TEST(tree_copy, a_drive_entry_copies_its_root_tree_but_not_its_label) {
    run_scenario([](const scratch_directory& scratch) {
        machine::options o = drive_c(scratch, "src");
        scratch.write("d/root.txt", "root");
        scratch.write("d/dir/inner.txt", "inner");
        // The label is given as an option after the drive's path. In DOS a volume label is an
        // entry of the root directory, so a walk of the root can meet it like a file.
        o.drives += ";D=" + scratch.at("d") + ",label=MYDISK";
        ASSERT_TRUE(start_torv(o));
        dircopy("D:", "C:\\FROMD", shift_f6);
        press_and_wait(enter);
        EXPECT_EQ(read_file(scratch.at("c/fromd/root.txt")), "root");
        EXPECT_EQ(read_file(scratch.at("c/fromd/dir/inner.txt")), "inner");
        int entries = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(scratch.at("c/fromd")))
            ++entries;
        // root.txt and dir make the two; a label copied as a file would make it three.
        EXPECT_EQ(entries, 2) << "no file for the volume label";

        // The drive's own letter as the destination: nothing is done.
        int beeps = machine::beeps();
        dircopy("D:", "D:\\COPY");
        press_and_wait(enter);
        EXPECT_FALSE(fs::exists(scratch.at("d/copy")));
        EXPECT_FALSE(screen_shows("Hit any Key !"));
        // Counted from the figure taken before, as the counter runs on through the scenario: a
        // single beep and no message is the whole answer.
        EXPECT_EQ(machine::beeps() - beeps, 1);
    });
}

TEST(tree_copy, an_existing_tree_is_merged_through_the_same_name_rules) {
    run_scenario([](const scratch_directory& scratch) {
        ASSERT_TRUE(start_torv(a_tree(scratch)));
        set_mtime(scratch.write("c/out/sub/mid.txt", "old mid"), stamp(-5));
        set_mtime(scratch.write("c/out/sub/deeper/low.txt", "old low"), stamp(-5));
        scratch.write("c/out/mine.txt", "mine");
        watch_notes();
        dircopy("TREE", "C:\\OUT");
        press_and_wait(enter);
        // The first namesake asks; "Overwrite" then holds for the second.
        ASSERT_TRUE(screen_shows("File with Same Name Exists")) << screen_dump();
        press_and_wait(down);
        press_and_wait(down);
        press_and_wait(enter);
        machine::watch_program(nullptr);
        // MID.TXT and LOW.TXT both have namesakes in the target. The menu must not be up again
        // after one answer, or the second file would still be waiting.
        EXPECT_FALSE(screen_shows("File with Same Name Exists"));
        EXPECT_EQ(read_file(scratch.at("c/out/sub/mid.txt")), "mid");
        EXPECT_EQ(read_file(scratch.at("c/out/sub/deeper/low.txt")), "low");
        EXPECT_EQ(read_file(scratch.at("c/out/mine.txt")), "mine");
        // OUT and OUT\SUB were there before and get no note. EMPTY was missing, so its note shows
        // that the gathering worked.
        EXPECT_FALSE(noted("Directory C:\\OUT is Made."));
        EXPECT_FALSE(noted("Directory C:\\OUT\\SUB is Made."));
        EXPECT_TRUE(noted("Directory C:\\OUT\\SUB\\EMPTY is Made."));
        EXPECT_TRUE(noted("Directory Copy Success"));
    });
}

TEST(tree_copy, esc_during_the_walk_stops_it_with_a_user_break) {
    run_scenario([](const scratch_directory& scratch) {
        // Files only: a directory's note would empty the type-ahead.
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
            // All three names exist on both sides with different stamps and contents, so the menu
            // comes at the first file, whichever the walk meets first.
            set_mtime(scratch.write(std::string("c/src/flat/") + name, "new"), stamp());
            set_mtime(scratch.write(std::string("c/out/") + name, "old"), stamp(-5));
        }
        ASSERT_TRUE(start_torv(drive_c(scratch, "src")));
        watch_notes();
        dircopy("FLAT", "C:\\OUT");
        press_and_wait(enter);
        ASSERT_TRUE(screen_shows("File with Same Name Exists")) << screen_dump();
        press_and_wait(down);
        press_and_wait(down);
        // press does not wait, so Esc is already in the keyboard buffer while the chosen file is
        // copied. Waiting after Enter would let the copy run to its end first.
        machine::press(enter);  // "Overwrite Copy", and Esc right behind it
        machine::press(esc);
        machine::wait_idle();
        machine::watch_program(nullptr);
        EXPECT_TRUE(error_shown_then_closed("User Break")) << screen_dump();
        EXPECT_FALSE(noted("Directory Copy Success"));
        // Counted and not named, because the order in which the walk meets the files is not fixed
        // here.
        int copied = 0;
        for (const char* name : {"a.txt", "b.txt", "c.txt"})
            copied += read_file(scratch.at(std::string("c/out/") + name)) == "new" ? 1 : 0;
        EXPECT_EQ(copied, 1) << "the file of the menu, and no other";
    });
}

TEST(tree_copy, things_in_the_way_and_a_destination_inside_the_source) {
    run_scenario([](const scratch_directory& scratch) {
        ASSERT_TRUE(start_torv(a_tree(scratch)));
        // A file where the tree needs its directory SUB.
        scratch.write("c/out/sub", "a file");
        // C:\OUT exists already as the parent of that file, so the destination itself is
        // acceptable and the trouble is SUB alone.
        dircopy("TREE", "C:\\OUT");
        press_and_wait(enter);
        EXPECT_TRUE(error_shown_then_closed("Drive or Name Error"));
        EXPECT_EQ(read_file(scratch.at("c/out/sub")), "a file");

        // Inside the source: refused before anything is written.
        for (const char* inside : {"C:\\SRC\\TREE\\SUB\\NEW", "C:\\SRC\\TREE", "C:\\SRC\\TREE\\SUB\\..\\X"}) {
            // The three cases are a new directory below the source, the source itself, and a path
            // that only proves to be inside once its ".." is resolved: C:\SRC\TREE\SUB\..\X is
            // C:\SRC\TREE\X.
            dircopy("TREE", inside);
            press_and_wait(enter);
            EXPECT_TRUE(error_shown_then_closed("Drive or Name Error")) << inside;
        }
        EXPECT_FALSE(fs::exists(scratch.at("c/src/tree/sub/new")));
        EXPECT_FALSE(fs::exists(scratch.at("c/src/tree/x")));
        // Beside the source, with a name that begins like it, is no inside.
        dircopy("TREE", "C:\\SRC\\TREE2");
        press_and_wait(enter);
        EXPECT_EQ(read_file(scratch.at("c/src/tree2/top.txt")), "top");

        // An existing file as the destination ends it without a message.
        int beeps = machine::beeps();
        // OUT\SUB is still the file written at the start of this scenario.
        dircopy("TREE", "C:\\OUT\\SUB");
        press_and_wait(enter);
        EXPECT_FALSE(screen_shows("Hit any Key !"));
        EXPECT_EQ(machine::beeps() - beeps, 1);

        // Esc at the prompt is a user break.
        bar_onto("TREE");
        press_and_wait('c');
        press_and_wait(esc);
        EXPECT_TRUE(error_shown_then_closed("User Break"));
    });
}

TEST(tree_copy, a_directory_dos_will_not_make_is_never_a_success) {
    run_scenario([](const scratch_directory& scratch) {
        ASSERT_TRUE(start_torv(a_tree(scratch)));
        // DOS answers "access denied" for a directory that exists and for
        // one it has no room for; only the first may be copied into.
        host::dos::faults::fail(host::dos::host_call::mkdir, ENOSPC, 1, host::dos::faults::every_use);
        watch_notes();
        dircopy("TREE", "C:\\OUT");
        press_and_wait(enter);
        machine::watch_program(nullptr);
        // C: still has room, so the failure is reported as a name error; the same fault on a full
        // drive gives "Disk Full" in the next test.
        EXPECT_TRUE(error_shown_then_closed("Drive or Name Error")) << screen_dump();
        EXPECT_FALSE(noted("Directory Copy Success"));
        host::dos::faults::reset();
    });
}

TEST(tree_copy, a_full_drive_refuses_the_directory_with_disk_full) {
    run_scenario([](const scratch_directory& scratch) {
        small_file_system small(64);
        if (!small.ok()) GTEST_SKIP() << "needs root to mount a tmpfs";
        machine::options o = a_tree(scratch);
        o.drives += ";D=" + small.path();
        {
            // The inner block closes the stream, which writes out its buffer, so the drive is
            // filled before the program starts.
            std::ofstream fill(small.path() + "/fill.bin", std::ios::binary);
            // 1 << 20 is 1,048,576 bytes. The stream is not checked, as the write may stop short
            // once the room is used up.
            fill << std::string(1 << 20, 'x');
        }
        ASSERT_TRUE(start_torv(o));
        // mkdir fails just as in the test before; the difference is that D: has no free room, and
        // that turns the name error into "Disk Full".
        host::dos::faults::fail(host::dos::host_call::mkdir, ENOSPC, 1, host::dos::faults::every_use);
        dircopy("TREE", "D:\\OUT");
        press_and_wait(enter);
        EXPECT_TRUE(error_shown_then_closed("Disk Full")) << screen_dump();
        host::dos::faults::reset();
    });
}

TEST(tree_copy, a_tree_deeper_than_the_path_buffers_stops_with_a_name_error) {
    run_scenario([](const scratch_directory& scratch) {
        // C:\\SRC\\DEEP and eight levels of eight letters: 80 characters
        // with the file's name, past the 70 of the source path.
        std::string deep = "c/src/deep";
        // Eight levels, aaaaaaaa to hhhhhhhh, each adding nine characters with its separator.
        for (char level = 'a'; level < 'i'; ++level)
            deep += "/" + std::string(8, level);
        scratch.write(deep + "/x.txt", "x");
        ASSERT_TRUE(start_torv(drive_c(scratch, "src")));
        dircopy("DEEP", "C:\\OUT");
        press_and_wait(enter);
        EXPECT_TRUE(error_shown_then_closed("Drive or Name Error")) << screen_dump();
        // Only the upper two levels are asked for, so the test does not fix at which level the
        // path stops fitting.
        EXPECT_TRUE(fs::is_directory(scratch.at("c/out/aaaaaaaa/bbbbbbbb")))
            << "the levels that fit are made";
        EXPECT_FALSE(
            fs::exists(scratch.at("c/out/aaaaaaaa/bbbbbbbb/cccccccc/dddddddd/eeeeeeee/ffffffff/"
                                  "gggggggg/hhhhhhhh/x.txt")));
    });
}

TEST(tree_copy, a_directory_whose_note_is_long_is_made_with_the_note_cut_to_the_row) {
    run_scenario([](const scratch_directory& scratch) {
        scratch.write("c/src/only/sub/x.txt", "x");
        // "Directory " and " is Made." around the level below this one
        // ("\\SUB", 63 characters) are past the 80 bytes of a note.
        std::string deep = "OUT\\DDDDDDD1\\DDDDDDD2\\DDDDDDD3\\DDDDDDD4\\DDDDDDD5\\DDDDDDD6";
        // The same path for the host: slashes, and small letters because a DOS name in capitals
        // stands for a lower-case host name here.
        std::string host = deep;
        for (char& ch : host)
            ch = ch == '\\' ? '/' : static_cast<char>(std::tolower(ch));
        // Every level but SUB exists beforehand, so the copy makes one directory and gives one
        // long note.
        scratch.make("c/" + host);
        ASSERT_TRUE(start_torv(drive_c(scratch, "src")));
        watch_notes();
        dircopy("ONLY", "C:\\" + deep);
        press_and_wait(enter);
        machine::watch_program(nullptr);
        EXPECT_FALSE(screen_shows("Hit any Key !")) << screen_dump();
        EXPECT_EQ(read_file(scratch.at("c/" + host + "/sub/x.txt")), "x");
        std::string note = "Directory C:\\" + deep + "\\SUB is Made.";
        // The row has 80 columns and a note starts at message_column, so what can be read is the
        // first 80 less that many characters.
        EXPECT_TRUE(noted(note.substr(0, 80 - list_geometry.message_column))) << screen_dump();
        EXPECT_TRUE(noted("Directory Copy Success"));
    });
}

TEST(tree_copy, a_thousand_directories_are_copied_whole) {
    run_scenario(
        [](const scratch_directory& scratch) {
            for (int a = 0; a < 10; ++a)
                for (int b = 0; b < 10; ++b)
                    for (int c = 0; c < 9; ++c)
                        scratch.make("c/src/big/d" + std::to_string(a) + "/e" + std::to_string(b) + "/f" +
                                     std::to_string(c));
            scratch.write("c/src/big/d9/e9/f8/last.txt", "last");
            ASSERT_TRUE(start_torv(drive_c(scratch, "src")));
            dircopy("BIG", "C:\\OUT");
            press_and_wait(enter);
            EXPECT_FALSE(screen_shows("Hit any Key !")) << screen_dump();
            int directories = 0;
            for (const auto& e : fs::recursive_directory_iterator(scratch.at("c/out")))
                if (e.is_directory()) ++directories;
            // 1,010 in all; C:\OUT is not among them, as the iterator does not give the directory
            // it starts from.
            EXPECT_EQ(directories, 10 + 100 + 900);
            EXPECT_EQ(read_file(scratch.at("c/out/d9/e9/f8/last.txt")), "last");
        },
        240);
}

TEST(tree_copy, make_dir_copy_makes_only_the_missing_levels) {
    run_scenario([](const scratch_directory& scratch) {
        machine::options o = a_tree(scratch);
        set_mtime(scratch.write("c/src/a.txt", "AAA"), stamp());
        set_mtime(scratch.write("c/src/b.txt", "BBB"), stamp());
        // ONE exists from the start, which leaves TWO and THREE to be made.
        set_mtime(scratch.write("c/one/keep.txt", "keep"), stamp());
        ASSERT_TRUE(start_torv(o));
        mark("A.TXT");
        mark("B.TXT");
        type_destination("C:\\ONE\\TWO\\THREE", shift_f7);
        EXPECT_TRUE(screen_shows("[Make Dir Copy]  to C:\\ONE\\TWO\\THREE  OK (y/n) ? Y")) << screen_dump();
        press_and_wait(enter);
        EXPECT_EQ(read_file(scratch.at("c/one/two/three/a.txt")), "AAA");
        EXPECT_EQ(read_file(scratch.at("c/one/two/three/b.txt")), "BBB");
        EXPECT_EQ(read_file(scratch.at("c/one/keep.txt")), "keep");

        // Shift-C, the single file, into a directory that exists already.
        bar_onto("A.TXT");
        copy_to("C:\\ONE\\TWO", 'C', left_shift);
        EXPECT_EQ(read_file(scratch.at("c/one/two/a.txt")), "AAA");
        // To the name of an existing file: refused before copying.
        copy_to("C:\\ONE\\KEEP.TXT", 'C', left_shift);
        EXPECT_TRUE(error_shown_then_closed("Drive or Name Error"));
        EXPECT_EQ(read_file(scratch.at("c/one/keep.txt")), "keep");

        // On a directory with nothing marked there is nothing to do: the
        // beep for that, and the end's.
        int beeps = machine::beeps();
        // Needs the marks of A.TXT and B.TXT gone after the copies above; a mark still set would
        // give the command something to do.
        bar_onto("TREE");
        press_and_wait(shift_f7);
        EXPECT_EQ(machine::beeps() - beeps, 2);
        // The command ends before it asks for a destination.
        EXPECT_FALSE(screen_shows("Input Drive, Path"));
    });
}

}  // namespace

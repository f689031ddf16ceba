// The file commands at the edge of a drive: a link out of it, one that
// dangles and one that loops are no entries, so no copy, tree copy, make
// directory, split or rename writes through them, and a search of a
// directory that holds them still finds every other entry.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "copy_scenario.h"
#include "platform/dos.h"
#include "tree_snapshot.h"

namespace {

using namespace copy_scenario;

// C:\SRC with A.TXT and B.TXT (newer than what C:\DST holds), C:\DST with
// an older B.TXT and A.TXT a link to a file outside the drive; "outside"
// lies beside the drive's directory.
machine::options files_and_a_link_out(const scratch_directory& scratch) {
    set_mtime(scratch.write("c/src/a.txt", "new A"), stamp(5));
    set_mtime(scratch.write("c/src/b.txt", "new B"), stamp(5));
    set_mtime(scratch.write("c/dst/b.txt", "old B"), stamp());
    set_mtime(scratch.write("outside/a.txt", "outside"), stamp());
    fs::create_symlink(scratch.at("outside/a.txt"), scratch.at("c/dst/a.txt"));
    return drive_c(scratch, "src");
}

TEST(drive_boundary, a_copy_onto_a_link_out_of_the_drive_is_refused_whatever_the_answer) {
    for (const char* answer : {"Newer     Copy", "Overwrite Copy"}) {
        run_scenario([answer](const scratch_directory& scratch) {
            ASSERT_TRUE(start_torv(files_and_a_link_out(scratch)));
            tree_snapshot before = snapshot_of(scratch.at("outside"));
            mark("B.TXT");
            mark("A.TXT");
            copy_to("C:\\DST");
            ASSERT_TRUE(screen_shows("File with Same Name Exists")) << screen_dump();
            if (std::string(answer) == "Overwrite Copy") press_and_wait(down);
            press_and_wait(down);
            if (std::string(answer) == "Newer     Copy") press_and_wait(up);
            press_and_wait(enter);
            EXPECT_TRUE(error_shown_then_closed("Write Error")) << answer << screen_dump();
            EXPECT_EQ(snapshot_differences(before, snapshot_of(scratch.at("outside"))), "") << answer;
            EXPECT_EQ(read_file(scratch.at("c/dst/b.txt")), "new B") << answer;
            EXPECT_TRUE(fs::is_symlink(scratch.at("c/dst/a.txt"))) << answer;
        });
    }
}

// C:\SRC\TREE with a file and a subdirectory; outside, a directory of its
// own that a link in the drive points to.
machine::options a_tree_and_outside(const scratch_directory& scratch) {
    scratch.write("c/src/tree/top.txt", "top");
    scratch.write("c/src/tree/sub/low.txt", "low");
    scratch.write("outside/dir/secret.txt", "secret");
    return drive_c(scratch, "src");
}

TEST(drive_boundary, a_tree_copy_does_not_merge_into_a_linked_directory_outside) {
    run_scenario([](const scratch_directory& scratch) {
        machine::options o = a_tree_and_outside(scratch);
        scratch.make("c/dst");
        fs::create_symlink(scratch.at("outside/dir"), scratch.at("c/dst/tree"));
        ASSERT_TRUE(start_torv(o));
        tree_snapshot before = snapshot_of(scratch.at("outside"));
        watch_notes();
        bar_onto("TREE");
        copy_to("C:\\DST\\TREE");
        machine::watch_program(nullptr);
        EXPECT_TRUE(screen_shows("Hit any Key !")) << screen_dump();
        press_and_wait(' ');
        EXPECT_FALSE(noted("Directory Copy Success"));
        EXPECT_EQ(snapshot_differences(before, snapshot_of(scratch.at("outside"))), "");
    });
}

TEST(drive_boundary, a_tree_copy_passes_over_links_out_loops_and_dangling_links_and_copies_the_rest) {
    run_scenario([](const scratch_directory& scratch) {
        machine::options o = a_tree_and_outside(scratch);
        std::string tree = scratch.at("c/src/tree");
        // The scratch directory stands for "/" (it holds the drive and
        // more): a fault here must not copy the whole host.
        fs::create_symlink(scratch.path(), tree + "/aaroot");
        fs::create_symlink(scratch.at("outside/dir"), tree + "/abdir");
        fs::create_symlink("acloop", tree + "/acloop");
        fs::create_symlink("missing.txt", tree + "/addang");
        scratch.write("c/src/tree/zz.txt", "after them all");
        ASSERT_TRUE(start_torv(o));
        watch_notes();
        bar_onto("TREE");
        copy_to("C:\\OUT");
        machine::watch_program(nullptr);
        EXPECT_TRUE(noted("Directory Copy Success")) << screen_dump();
        EXPECT_FALSE(screen_shows("Hit any Key !")) << screen_dump();
        std::string out = scratch.at("c/out");
        EXPECT_EQ(read_file(out + "/top.txt"), "top");
        EXPECT_EQ(read_file(out + "/sub/low.txt"), "low");
        EXPECT_EQ(read_file(out + "/zz.txt"), "after them all");
        std::vector<std::string> copied;
        for (const auto& entry : fs::recursive_directory_iterator(out))
            copied.push_back(entry.path().lexically_relative(out).string());
        std::sort(copied.begin(), copied.end());
        EXPECT_EQ(copied, (std::vector<std::string>{"sub", "sub/low.txt", "top.txt", "zz.txt"}));
    });
}

TEST(drive_boundary, a_tree_copy_round_a_loop_inside_the_drive_ends_at_the_path_limit) {
    run_scenario([](const scratch_directory& scratch) {
        machine::options o = a_tree_and_outside(scratch);
        fs::create_symlink(".", scratch.at("c/src/tree/again"));
        ASSERT_TRUE(start_torv(o));
        watch_notes();
        bar_onto("TREE");
        copy_to("C:\\OUT");
        machine::watch_program(nullptr);
        EXPECT_TRUE(error_shown_then_closed("Drive or Name Error")) << screen_dump();
        EXPECT_FALSE(noted("Directory Copy Success"));
        // The walk went round the loop first (AGAIN sorts first), as deep
        // as DOS names a path; the source is as it was.
        EXPECT_TRUE(fs::is_directory(scratch.at("c/out/again/again")));
        EXPECT_FALSE(fs::is_symlink(scratch.at("c/out/again")));
        EXPECT_EQ(read_file(scratch.at("c/src/tree/top.txt")), "top");
        EXPECT_EQ(read_file(scratch.at("c/src/tree/sub/low.txt")), "low");
        EXPECT_TRUE(fs::is_symlink(scratch.at("c/src/tree/again")));
    });
}

TEST(drive_boundary, make_directory_split_and_rename_write_nothing_through_a_link_out) {
    run_scenario([](const scratch_directory& scratch) {
        scratch.write("c/report.txt", std::string(5000, 'r'));
        scratch.write("c/old.txt", "old");
        scratch.make("outside/dir");
        fs::create_symlink(scratch.at("outside/dir"), scratch.at("c/away"));
        ASSERT_TRUE(start_torv(drive_c(scratch)));
        tree_snapshot before = snapshot_of(scratch.at("outside"));

        press_and_wait('M');
        machine::type_text("C:\\AWAY\\NEW");
        press_and_wait(key::enter);
        press_and_wait(key::enter);
        EXPECT_TRUE(error_shown_then_closed("Drive or Name Error")) << screen_dump();

        bar_onto("REPORT.TXT");
        press_and_wait(key::f4);
        machine::type_text("AWAY");
        machine::wait_idle();
        press_and_wait(key::enter);
        press_and_wait(key::enter);
        EXPECT_TRUE(screen_shows("Hit any Key !")) << screen_dump();
        press_and_wait(' ');

        bar_onto("OLD.TXT");
        press_and_wait('R');
        machine::type_text("AWAY\\A.TXT");
        press_and_wait(key::enter);
        press_and_wait(key::enter);
        EXPECT_TRUE(error_shown_then_closed("Drive or Name Error")) << screen_dump();

        EXPECT_EQ(snapshot_differences(before, snapshot_of(scratch.at("outside"))), "");
        EXPECT_EQ(read_file(scratch.at("c/old.txt")), "old");
    });
}

}  // namespace

// A medium taken out after the command has tested its drive and before it
// reads or writes there: the destination's directory renamed away, or a
// real file system unmounted lazily where root may do so, or the sources'
// directory renamed away. The copies and the join must report the failure
// and lose nothing.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "fault_commands.h"
#include "platform/host/dos/linux/fault_seams.h"
#include "tree_snapshot.h"

namespace {

using namespace fault_commands;
namespace faults = host::dos::faults;
using host::dos::host_call;

// What the action at the first open works on (a plain function runs it).
std::string medium;
std::string medium_out;
void rename_the_medium_away() {
    std::rename(medium.c_str(), medium_out.c_str());
}
// As an automounter does when the medium goes: the mount point goes too.
void unmount_the_medium() {
    umount2(medium.c_str(), MNT_DETACH);
    rmdir(medium.c_str());
}

// Runs c with drive D at d; just before the first open after the drive
// test, take_out runs. The sources must stay as they were.
void medium_taken_out_during(const command& c, const std::string& message, const scratch_directory& scratch,
                             const std::string& d, void (*take_out)()) {
    const tree_snapshot sources = snapshot_of(scratch.at("c"));
    machine::options o;
    o.drives = "C=" + scratch.at("c") + ";D=" + d;
    o.start_directory = scratch.at("c/src");
    ASSERT_TRUE(start_torv(o));
    c.keys();  // the destination typed, its drive tested
    faults::before_use(host_call::open, 1, take_out);
    press_and_wait(c.go);
    answer_until_done();
    faults::reset();
    EXPECT_TRUE(one_popup_naming({message})) << testing::PrintToString(popups) << screen_dump();
    EXPECT_EQ(snapshot_differences(sources, snapshot_of(scratch.at("c"))), "");
    EXPECT_TRUE(screen_shows("Path = C:\\SRC")) << screen_dump();
    EXPECT_TRUE(quits_on_esc()) << screen_dump();
}

// Each command with what it must say: the copy engine's failed create for
// the files; the tree copy meets the gone drive first in the guarded
// making of its directory.
struct removal_case {
    const command* c;
    const char* message;
};
const removal_case commands[] = {
    {&copy_of_marked_files, "Write Error"}, {&tree_copy, "Drive not Ready"}, {&binary_join, "Write Error"}};

// With the sources' medium gone, the engines cannot open them (taken out
// before the first open); the tree copy's walk finds the drive not ready
// (taken out before the walk's first directory read, or before its first
// open, when the listing is already read and only its entries are looked
// at); with only its directory gone, it finds no directory where its source
// was.
struct source_case {
    const command* c;
    host_call first_use;
    const char* taken;  // below the scratch directory
    const char* message;
};
const source_case source_cases[] = {{&copy_of_marked_files, host_call::open, "c", "Read Error"},
                                    {&tree_copy, host_call::opendir, "c", "Drive not Ready"},
                                    {&binary_join, host_call::open, "c", "Read Error"},
                                    {&tree_copy, host_call::opendir, "c/src/tree", "Drive or Name Error"},
                                    {&tree_copy, host_call::open, "c", "Drive not Ready"}};

TEST(medium_removed, after_the_drive_test_the_copies_and_the_join_report_it_and_lose_nothing) {
    for (const auto& [c, message] : commands) {
        SCOPED_TRACE(c->what);
        run_scenario([&](const scratch_directory& scratch) {
            sandbox(scratch);
            const tree_snapshot d_before = snapshot_of(scratch.at("d"));
            medium = scratch.at("d");
            medium_out = scratch.at("d-out");
            medium_taken_out_during(*c, message, scratch, scratch.at("d"), rename_the_medium_away);
            // Put back, the medium holds all it held.
            std::rename(medium_out.c_str(), medium.c_str());
            const tree_snapshot d_after = snapshot_of(scratch.at("d"));
            for (const auto& [path, state] : d_before) {
                const auto now = d_after.find(path);
                EXPECT_TRUE(now != d_after.end() && now->second == state) << path << " lost or changed";
            }
        });
    }
}

TEST(medium_removed, a_real_file_system_unmounted_after_the_drive_test) {
    for (const auto& [c, message] : commands) {
        SCOPED_TRACE(c->what);
        small_file_system removable(1024);
        if (!removable.ok()) GTEST_SKIP() << "needs root to mount a tmpfs";
        run_scenario([&](const scratch_directory& scratch) {
            sandbox(scratch);
            fs::copy(scratch.at("d"), removable.path(), fs::copy_options::recursive);
            medium = removable.path();
            medium_taken_out_during(*c, message, scratch, removable.path(), unmount_the_medium);
            EXPECT_FALSE(fs::exists(removable.path())) << "written where the medium was";
        });
    }
}

// The sources' medium (or directory) out after the drive test: nothing can
// be read, the failure is named, and once it is back it holds what it held.
TEST(medium_removed, the_sources_medium_taken_out_after_the_drive_test) {
    for (const auto& [c, first_use, taken, message] : source_cases) {
        SCOPED_TRACE(c->what);
        run_scenario([&](const scratch_directory& scratch) {
            sandbox(scratch);
            const tree_snapshot before = snapshot_of(scratch.path());
            medium = scratch.at(taken);
            medium_out = scratch.at("taken-out");
            ASSERT_TRUE(start_torv(drives_of(scratch)));
            c->keys();
            faults::before_use(first_use, 1, rename_the_medium_away);
            watch_notes();
            press_and_wait(c->go);
            answer_until_done();
            faults::reset();
            EXPECT_TRUE(one_popup_naming({message}))
                << testing::PrintToString(popups) << testing::PrintToString(notes);
            machine::watch_program(nullptr);
            std::rename(medium_out.c_str(), medium.c_str());
            const tree_snapshot after = snapshot_of(scratch.path());
            for (const auto& [path, state] : before) {
                const auto now = after.find(path);
                EXPECT_TRUE(now != after.end() && now->second == state) << path << " lost or changed";
            }
            EXPECT_TRUE(quits_on_esc()) << screen_dump();
        });
    }
}

}  // namespace

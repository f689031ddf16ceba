// A medium taken out after the command has tested its drive and before it
// reads or writes there: the destination's directory renamed away, or a
// real file system unmounted lazily where root may do so. The copies and
// the join must report the failure and lose nothing.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "fault_commands.h"
#include "platform/host/dos/fault_seams.h"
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

}  // namespace

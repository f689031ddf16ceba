// Each file command onto real file systems, where root may mount them: a
// small one filled to the last block, and one mounted read-only (as the
// destination of the copies, the join and the split, and as the drive
// the delete and the rename work on). Each must name the failure, come
// back to the panel, quit on Esc and lose nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <string>

#include "fault_commands.h"
#include "tree_snapshot.h"

namespace {

using namespace fault_commands;

enum class kind { full, read_only };

// Which drive lies on the mount, and what the command must say there.
struct mount_case {
    const command* c;
    kind k;
    char drive;
    const char* message;
};

void PrintTo(const mount_case& m, std::ostream* out) {
    *out << m.c->what << (m.k == kind::full ? " onto a full" : " on a read-only") << " file system";
}

// A full drive refuses each file before the copy or the join starts; the
// split learns it when its piece is written out. A read-only one refuses
// the engine's create, the making of a directory (a device error there),
// the delete (the same) and the rename.
const mount_case cases[] = {
    {&copy_of_marked_files, kind::full, 'D', "Disk Full"},
    {&tree_copy, kind::full, 'D', "Disk Full"},
    {&binary_join, kind::full, 'D', "Disk Full"},
    {&split_by_size, kind::full, 'D', "Write Error"},
    {&copy_of_marked_files, kind::read_only, 'D', "Write Error"},
    {&tree_copy, kind::read_only, 'D', "Write protected"},
    {&binary_join, kind::read_only, 'D', "Write Error"},
    {&split_by_size, kind::read_only, 'D', "Write Error"},
    {&delete_of_marked_files, kind::read_only, 'C', "Write protected"},
    {&rename_of_a_file, kind::read_only, 'C', "Drive or Name Error"},
};

// Writes a file until the file system has no block left.
void fill_up(const std::string& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const std::string block(4096, 'f');
    while (write(fd, block.data(), block.size()) > 0) {
    }
    close(fd);
}

class real_mounts : public testing::TestWithParam<mount_case> {};

TEST_P(real_mounts, the_failure_is_named_and_nothing_is_lost) {
    const mount_case& m = GetParam();
    small_file_system mounted(m.k == kind::full ? 48 : 1024);
    if (!mounted.ok()) GTEST_SKIP() << "needs root to mount a tmpfs";
    run_scenario([&](const scratch_directory& scratch) {
        sandbox(scratch);
        // The drive's files move onto the mount, which then stands for it.
        const std::string drive = m.drive == 'C' ? "c" : "d";
        fs::copy(scratch.at(drive), mounted.path(), fs::copy_options::recursive);
        fs::remove_all(scratch.at(drive));
        if (m.k == kind::full) {
            fill_up(mounted.path() + "/filler");
        } else {
            ASSERT_EQ(mount(nullptr, mounted.path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
        }
        const tree_snapshot on_the_mount = snapshot_of(mounted.path());
        const tree_snapshot beside = snapshot_of(scratch.path());
        machine::options o;
        const std::string c = m.drive == 'C' ? mounted.path() : scratch.at("c");
        const std::string d = m.drive == 'D' ? mounted.path() : scratch.at("d");
        o.drives = "C=" + c + ";D=" + d;
        o.start_directory = c + "/src";
        ASSERT_TRUE(start_torv(o));
        m.c->keys();
        press_and_wait(m.c->go);
        answer_until_done();
        EXPECT_TRUE(one_popup_naming({m.message})) << testing::PrintToString(popups) << screen_dump();
        EXPECT_TRUE(screen_shows("Path = C:\\SRC")) << screen_dump();
        EXPECT_TRUE(quits_on_esc()) << screen_dump();

        EXPECT_EQ(snapshot_differences(beside, snapshot_of(scratch.path())), "") << "beside the mount";
        const tree_snapshot now = snapshot_of(mounted.path());
        if (m.k == kind::read_only) {
            EXPECT_EQ(snapshot_differences(on_the_mount, now), "");
            mount(nullptr, mounted.path().c_str(), nullptr, MS_REMOUNT, nullptr);
        } else {
            // What was there stays, but for what the user asked to replace.
            for (const auto& [path, state] : on_the_mount) {
                if (std::find(m.c->replaced.begin(), m.c->replaced.end(), "d/" + path) != m.c->replaced.end())
                    continue;
                const auto after = now.find(path);
                EXPECT_TRUE(after != now.end() && after->second == state) << path << " lost or changed";
            }
        }
    });
}

INSTANTIATE_TEST_SUITE_P(each, real_mounts, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<mount_case>& info) {
                             std::string name = std::string(info.param.c->what) +
                                                (info.param.k == kind::full ? "_full" : "_read_only");
                             for (char& ch : name)
                                 if (ch == ' ') ch = '_';
                             return name;
                         });

}  // namespace

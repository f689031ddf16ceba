// The program at work while another program changes its drive: the list
// read again after a change lists the directory as it is now, the size of
// a tree counted again counts the tree as it is now, and a tree copy during which another program deletes
// part of the source (just before one of the host's opens, swept over every open the copy makes) neither
// crashes nor reports success for a file it could not copy; what it copied is whole, and a copy that reports
// success holds every file the source still has.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "copy_scenario.h"
#include "fault_commands.h"
#include "panel/size_display.h"
#include "platform/dos.h"
#include "platform/host/dos/linux/fault_seams.h"
#include "stamp_times.h"

namespace {

using namespace copy_scenario;
namespace faults = host::dos::faults;
using host::dos::host_call;

// Files below a directory by their paths relative to it, with their
// contents; links are not followed.
std::map<std::string, std::string> files_below(const std::string& top) {
    std::map<std::string, std::string> files;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(top, error))
        if (entry.is_regular_file() && !entry.is_symlink())
            files[fs::relative(entry.path(), top).string()] = read_file(entry.path().string());
    return files;
}

// C:\SRC\TREE: files at three levels and a directory after the others.
void lay_out_tree(const scratch_directory& scratch) {
    std::error_code ignored;
    fs::remove_all(scratch.at("c/src/tree"), ignored);
    scratch.write("c/src/tree/top.txt", "top");
    scratch.write("c/src/tree/next.txt", std::string(70000, 'n'));
    scratch.write("c/src/tree/sub/mid.txt", "mid");
    scratch.write("c/src/tree/sub/two.txt", "two");
    scratch.write("c/src/tree/sub/deeper/low.txt", "low");
    scratch.write("c/src/tree/zlast/end.txt", "end");
}

// What another program deletes, run by the fault seams from within the
// copy; the action cannot capture, so its paths wait here.
std::string deleted_path;
bool deleted = false;
void delete_part_of_the_source() {
    std::error_code ignored;
    fs::remove_all(deleted_path, ignored);
    deleted = true;
}

struct deletion {
    const char* what;
    const char* below_tree;
};
const deletion deletions[] = {
    {"a subdirectory", "sub"},
    {"a file of the top directory", "next.txt"},
    {"a file deeper down", "sub/deeper/low.txt"},
};

struct drive_flags {
    const char* what;
    const char* flags;
};
const drive_flags drive_kinds[] = {{"local drive", ""}, {"remote drive", ",remote"}};

// How another program's change meets the program: after the host's clock
// has moved past the window in which a stamp may hide a change, with the
// stamps as the change left them, within one tick of them (every time put
// back after the change, and the kernel's word of it lost too), or on a
// remote drive.
struct change_mode {
    const char* what;
    const char* flags;
    bool same_tick;
    bool overflow;  // the news of the change lost in an overflow of the kernel's event queue
};
const change_mode change_modes[] = {
    {"stamps settled", "", false, false},
    {"within one tick", "", true, false},
    {"within one tick, the change events lost in an overflow", "", true, true},
    {"remote drive", ",remote", false, false}};

machine::options drive_c_with(const scratch_directory& scratch, const char* flags) {
    machine::options o = drive_c(scratch, "src");
    o.drives += flags;
    return o;
}

// The copy's checks: whole files only, and success only for a copy of
// everything the source still has.
void check_copy(const std::map<std::string, std::string>& original, const std::string& source,
                const std::string& target) {
    bool success = noted("Directory Copy Success");
    std::map<std::string, std::string> copied = files_below(target);
    for (const auto& [path, content] : copied) {
        auto before = original.find(path);
        ASSERT_NE(before, original.end()) << path << " was never in the source";
        EXPECT_EQ(content.size(), before->second.size()) << path;
        EXPECT_TRUE(content == before->second) << path << " is not the source's content";
    }
    std::map<std::string, std::string> left = files_below(source);
    for (const auto& [path, content] : left)
        EXPECT_TRUE(content == original.at(path)) << path << " of the source changed";
    if (success) {
        EXPECT_TRUE(fault_commands::popups.empty()) << testing::PrintToString(fault_commands::popups);
        for (const auto& [path, content] : left)
            EXPECT_TRUE(copied.count(path)) << path << " is still in the source but was not copied";
    } else {
        EXPECT_FALSE(fault_commands::popups.empty()) << "the copy ended without success and without an error";
    }
}

TEST(work_under_change, a_tree_copy_while_another_program_deletes_part_of_the_source) {
    for (const drive_flags& kind : drive_kinds) {
        for (const deletion& d : deletions) {
            SCOPED_TRACE(std::string(d.what) + ", " + kind.what);
            run_scenario(
                [&](const scratch_directory& scratch) {
                    lay_out_tree(scratch);
                    ASSERT_TRUE(start_torv(drive_c_with(scratch, kind.flags)));
                    const std::map<std::string, std::string> original = files_below(scratch.at("c/src/tree"));
                    deleted_path = scratch.at(std::string("c/src/tree/") + d.below_tree);
                    int successes = 0, failures = 0;
                    for (unsigned nth = 1;; ++nth) {
                        ASSERT_LT(nth, 400u) << "the copy never stopped opening";
                        SCOPED_TRACE("deleted just before open " + std::to_string(nth));
                        lay_out_tree(scratch);
                        fs::remove_all(scratch.at("c/out"));
                        bar_onto("TREE");
                        type_destination("C:\\OUT");
                        ASSERT_TRUE(screen_shows("[Dircopy]  to C:\\OUT  OK (y/n) ? Y")) << screen_dump();
                        watch_notes();
                        deleted = false;
                        faults::before_use(host_call::open, nth, delete_part_of_the_source);
                        press_and_wait(enter);
                        fault_commands::answer_until_done();
                        machine::watch_program(nullptr);
                        faults::reset();
                        if (!deleted) break;  // past the copy's last open
                        check_copy(original, scratch.at("c/src/tree"), scratch.at("c/out"));
                        (noted("Directory Copy Success") ? successes : failures) += 1;
                    }
                    // The sweep met the copy both before its opens of what
                    // went and between a find and its open.
                    EXPECT_GT(successes, 0);
                    EXPECT_GT(failures, 0);
                },
                120);
        }
    }
}

// The figure of the cursor line on 80 x 25 (as the size display writes
// it), in bytes.
double tree_size_shown(int index) {
    cell c = long_cell(index);
    EXPECT_EQ(machine::text_at(c.column + 32, c.row, 5), "bytes");
    return shown_bytes(c.column + 21, c.row, 10);
}

// The tree's clusters as the size display counts them: the directory's own
// entry, one for each subdirectory, every file in whole clusters (fewer
// files a directory than fill a cluster with their entries).
uint64_t clusters_of(const std::string& top, uint64_t cluster) {
    uint64_t clusters = 1;
    for (const auto& entry : fs::recursive_directory_iterator(top)) {
        if (entry.is_symlink()) continue;
        if (entry.is_directory())
            clusters += 1;
        else
            clusters += (entry.file_size() + cluster - 1) / cluster;
    }
    return clusters;
}

struct tree_change {
    const char* what;
    std::function<void(const scratch_directory&)> change;
};

TEST(work_under_change, the_size_of_a_tree_counted_again_counts_it_as_it_is_now) {
    const tree_change changes[] = {
        {"a file made deep down",
         [](const scratch_directory& s) {
             s.write("c/src/tree/sub/deeper/new.txt", std::string(5000, 'x'));
         }},
        {"a subdirectory removed",
         [](const scratch_directory& s) { fs::remove_all(s.at("c/src/tree/sub")); }},
        {"a file grown at its name",
         [](const scratch_directory& s) { s.write("c/src/tree/top.txt", std::string(9000, 't')); }},
        {"a directory renamed into the tree from outside it",
         [](const scratch_directory& s) {
             s.write("c/src/away/far.txt", std::string(10000, 'f'));
             fs::rename(s.at("c/src/away"), s.at("c/src/tree/came"));
         }},
        {"a subdirectory replaced by a link out of the drive",
         [](const scratch_directory& s) {
             s.write("outside/big.txt", std::string(50000, 'b'));
             fs::remove_all(s.at("c/src/tree/sub"));
             fs::create_directory_symlink(s.at("outside"), s.at("c/src/tree/sub"));
         }},
    };
    for (const change_mode& m : change_modes) {
        SCOPED_TRACE(m.what);
        run_scenario([&](const scratch_directory& scratch) {
            lay_out_tree(scratch);
            ASSERT_TRUE(start_torv(drive_c_with(scratch, m.flags)));
            uint64_t cluster = host_figures(scratch.at("c")).cluster;
            for (const tree_change& t : changes) {
                SCOPED_TRACE(t.what);
                lay_out_tree(scratch);
                faults::reset();
                faults::move_clock(3);
                int index = index_of("TREE");
                ASSERT_GE(index, 0);
                cursor_onto(index);
                press_and_wait('S', left_shift);
                ASSERT_EQ(tree_size_shown(index),
                          double(clusters_of(scratch.at("c/src/tree"), cluster) * cluster));
                stamp_times times = times_below(scratch.at("c/src"));
                t.change(scratch);
                if (m.same_tick) put_times_back(times);
                if (m.overflow) faults::overflow_queue();
                press_and_wait('S', left_shift);
                EXPECT_EQ(tree_size_shown(index),
                          double(clusters_of(scratch.at("c/src/tree"), cluster) * cluster));
            }
            faults::reset();
        });
    }
}

// The list read again (a mask chosen) after another program's change: the
// names, sizes and read-only marks as the directory holds them now.
TEST(work_under_change, the_list_read_again_shows_the_directory_as_it_is_now) {
    for (const change_mode& m : change_modes) {
        SCOPED_TRACE(m.what);
        run_scenario([&](const scratch_directory& scratch) {
            lay_out_tree(scratch);
            machine::options o = drive_c_with(scratch, m.flags);
            o.start_directory = scratch.at("c/src/tree");
            ASSERT_TRUE(start_torv(o));
            faults::move_clock(3);
            press_and_wait(key::f6);
            std::vector<std::string> before = directory_entries();
            std::sort(before.begin(), before.end());
            ASSERT_EQ(before, (std::vector<std::string>{".", "..", "NEXT.TXT", "SUB", "TOP.TXT", "ZLAST"}));

            stamp_times times = times_below(scratch.at("c/src"));
            fs::remove(scratch.at("c/src/tree/top.txt"));
            fs::rename(scratch.at("c/src/tree/zlast"), scratch.at("c/src/tree/after"));
            scratch.write("c/src/tree/new.txt", "new");
            scratch.write("c/src/tree/next.txt", "short now");
            chmod(scratch.at("c/src/tree/new.txt").c_str(), 0444);
            if (m.same_tick) put_times_back(times);
            if (m.overflow) faults::overflow_queue();
            press_and_wait(key::f6);

            std::vector<std::string> after = directory_entries();
            std::sort(after.begin(), after.end());
            EXPECT_EQ(after, (std::vector<std::string>{".", "..", "AFTER", "NEW.TXT", "NEXT.TXT", "SUB"}));
            int next = index_of("NEXT.TXT");
            int made = index_of("NEW.TXT");
            ASSERT_GE(next, 0);
            ASSERT_GE(made, 0);
            uint32_t next_size = entry_table[next].size;  // packed: copied first
            EXPECT_EQ(next_size, 9u);
            EXPECT_TRUE(entry_has_attr(made, dos_attr::read_only));
            faults::reset();
        });
    }
}

}  // namespace

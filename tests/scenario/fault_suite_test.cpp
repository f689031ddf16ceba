// Commands under fire: each host call the command makes fails in turn, at
// every one of its uses (an I/O error everywhere; a full disk at each
// write, a short write; a read-only file system at each open and mkdir; a
// medium gone at each open, read and directory read), and read-only and
// vanished drives (real full and read-only file systems: real_mounts_test). Whatever fails, the program must
// not crash or hang, must report an incomplete result with an error popup, must come back to the panel and
// quit on Esc, and must lose nothing beyond what the user asked to replace: the sources, everything beside
// the drives and every file of the destination the user did not ask to replace stay as they were.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "case_name.h"
#include "copy_scenario.h"
#include "fault_commands.h"
#include "platform/host/dos/linux/fault_seams.h"
#include "temp_directory.h"
#include "tree_snapshot.h"

namespace {

using namespace copy_scenario;
using namespace fault_commands;
namespace faults = host::dos::faults;
using host::dos::host_call;

constexpr int call_count = static_cast<int>(host_call::count);

const char* call_name(int call) {
    static const char* const names[] = {
#define TORV_HOST_CALL_TEXT(name, result, parameters) #name,
        TORV_HOST_CALLS(TORV_HOST_CALL_TEXT)
#undef TORV_HOST_CALL_TEXT
    };
    return names[call];
}

// One way to fail: a call's nth use from the start of the command fails
// with error (or, for short_write, the nth write moves 100 bytes).
constexpr int short_write = -1;
struct fault {
    int call;
    int error;
    unsigned nth;
};

std::string describe(const fault& f) {
    if (f.error == short_write) return "write " + std::to_string(f.nth) + " short";
    return std::string(call_name(f.call)) + " " + std::to_string(f.nth) + " fails with errno " +
           std::to_string(f.error);
}

// Runs the command under whatever plan() sets up just before it; checks
// what every failure must leave. counts, when given, receives how often
// each call was used.
// named, when given: the one error popup must name one of these texts, or,
// given empty, no popup may come (and the command need not be done).
void run_planned(const command& c, const std::function<void(const scratch_directory&)>& plan,
                 const std::string& counts = "", const std::string& d_flags = "",
                 const std::optional<std::vector<std::string>>& named = std::nullopt) {
    run_scenario([&](const scratch_directory& scratch) {
        sandbox(scratch);
        const tree_snapshot drives = snapshot_of(scratch.path());
        const std::string alpha = read_file(scratch.at("c/src/a.txt"));
        ASSERT_TRUE(start_torv(drives_of(scratch, d_flags)));
        c.keys();
        plan(scratch);
        watch_notes();
        press_and_wait(c.go);  // the last question: the command works
        const bool error_shown = answer_until_done();
        if (!counts.empty()) {
            std::ofstream out(counts);
            for (int call = 0; call < call_count; ++call)
                out << faults::uses(static_cast<host_call>(call)) << "\n";
        }
        faults::reset();
        if (named && named->empty()) {
            EXPECT_TRUE(popups.empty()) << "the popups: " << testing::PrintToString(popups);
            EXPECT_FALSE(c.done(scratch)) << "the refused command did its work";
        } else if (named) {
            EXPECT_TRUE(one_popup_naming(*named)) << "the popups: " << testing::PrintToString(popups);
        }

        machine::watch_program(nullptr);
        EXPECT_TRUE(c.done(scratch) || error_shown || (named && named->empty()))
            << "an incomplete result reported as success; the notes: " << testing::PrintToString(notes);
        EXPECT_TRUE(screen_shows("Path = C:\\SRC")) << "back on the panel" << screen_dump();
        const tree_snapshot now = snapshot_of(scratch.path());
        for (const auto& [path, state] : drives) {
            if (std::find(c.replaced.begin(), c.replaced.end(), path) != c.replaced.end()) continue;
            auto after = now.find(path);
            EXPECT_TRUE(after != now.end() && after->second == state) << path << " lost or changed";
        }
        // A rename moves a file; it may fail, but the file must be somewhere.
        if (std::string(c.what) == "rename") {
            EXPECT_TRUE(read_file(scratch.at("c/src/a.txt")) == alpha ||
                        read_file(scratch.at("c/src/z.txt")) == alpha)
                << "the renamed file is lost";
        }
        for (int i = 0; i < 20 && !machine::ended(); ++i)
            press_and_wait(esc);
        EXPECT_TRUE(machine::ended()) << "Esc does not quit" << screen_dump();
        EXPECT_EQ(machine::exit_code(), 1);
    });
}

void run_under(const command& c, const std::function<void()>& plan, const std::string& counts = "",
               const std::string& d_flags = "",
               const std::optional<std::vector<std::string>>& named = std::nullopt) {
    run_planned(
        c, [&](const scratch_directory&) { plan(); }, counts, d_flags, named);
}

// How often the command uses each host call when nothing fails.
std::vector<unsigned> uses_of(const command& c) {
    const fs::path dir = make_temp_directory("torv-fault-counts");
    const std::string counts = (dir / "uses").string();
    // A fault that never comes starts the counting.
    run_under(
        c, [] { faults::fail(host_call::rmdir, EIO, 1000000); }, counts);
    std::vector<unsigned> uses;
    std::ifstream in(counts);
    for (unsigned n = 0; in >> n;)
        uses.push_back(n);
    fs::remove_all(dir);
    return uses;
}

// The calls by family: each family of each command is a test of its own,
// so that the cases run side by side. Every call is in one family.
struct call_family {
    const char* what;
    std::vector<host_call> calls;
};
const call_family families[] = {
    {"opens and closes", {host_call::open, host_call::openat2, host_call::close, host_call::fcntl}},
    {"reads writes and seeks",
     {host_call::read, host_call::pread, host_call::write, host_call::lseek, host_call::ftruncate}},
    {"names",
     {host_call::stat, host_call::lstat, host_call::fstat, host_call::fstatat, host_call::access,
      host_call::realpath, host_call::chdir, host_call::getcwd, host_call::renameat2, host_call::rename,
      host_call::unlink, host_call::mkdir, host_call::rmdir}},
    {"directories", {host_call::opendir, host_call::readdir, host_call::dirfd, host_call::closedir}},
    {"attributes and times",
     {host_call::getxattr, host_call::fgetxattr, host_call::getxattrat, host_call::setxattr,
      host_call::fsetxattr, host_call::fremovexattr, host_call::futimens, host_call::chmod,
      host_call::fchmod}},
    {"file systems clock and processes",
     {host_call::statvfs, host_call::statfs, host_call::poll, host_call::clock_gettime,
      host_call::posix_spawn, host_call::waitpid, host_call::malloc_trim, host_call::creation_mask}},
    {"change watches",
     {host_call::inotify_init1, host_call::inotify_add_watch, host_call::inotify_rm_watch,
      host_call::read_events, host_call::open_mount_table, host_call::epoll_create1, host_call::epoll_ctl,
      host_call::epoll_wait}},
};

TEST(fault_suite, every_call_is_in_one_family) {
    for (int call = 0; call < call_count; ++call) {
        int families_of_call = 0;
        for (const call_family& family : families)
            families_of_call += static_cast<int>(
                std::count(family.calls.begin(), family.calls.end(), static_cast<host_call>(call)));
        EXPECT_EQ(families_of_call, 1) << call_name(call);
    }
}

// Every use of every call of the family that the command makes, failing
// with the errors that a failing disk gives there: each of the first uses,
// then every later_use_step-th (a stream's many small reads and writes
// would make the run long without finding more), and the last.
constexpr unsigned first_uses_each = 40;
constexpr unsigned later_use_step = 25;
std::vector<fault> every_fault(const std::vector<unsigned>& uses, const call_family& family) {
    std::vector<fault> plan;
    for (host_call which : family.calls) {
        const int call = static_cast<int>(which);
        std::vector<int> errors = {EIO};
        // No disk makes these fail: the descriptor of an open directory
        // stream, the heap handed back, the clock.
        if (which == host_call::dirfd || which == host_call::malloc_trim || which == host_call::clock_gettime)
            continue;
        if (which == host_call::write || which == host_call::ftruncate) errors.push_back(ENOSPC);
        // The watch limit reached.
        if (which == host_call::inotify_add_watch) errors.push_back(ENOSPC);
        if (which == host_call::open || which == host_call::mkdir) errors.push_back(EROFS);
        if (which == host_call::open || which == host_call::read || which == host_call::opendir ||
            which == host_call::stat || which == host_call::statvfs)
            errors.push_back(ENOMEDIUM);
        for (unsigned nth = 1; nth <= uses[call]; nth += nth < first_uses_each ? 1 : later_use_step) {
            for (int error : errors)
                plan.push_back({call, error, nth});
            if (which == host_call::write) plan.push_back({call, short_write, nth});
        }
        if (uses[call] > first_uses_each) plan.push_back({call, EIO, uses[call]});
    }
    return plan;
}

const command* const commands[] = {&copy_of_marked_files,   &tree_copy,       &binary_join, &split_by_size,
                                   &delete_of_marked_files, &rename_of_a_file};

struct command_and_family {
    const command* c;
    const call_family* family;
};

void PrintTo(const command_and_family& p, std::ostream* out) {
    *out << p.c->what << ", the " << p.family->what;
}

std::vector<command_and_family> every_command_and_family() {
    std::vector<command_and_family> list;
    for (const command* c : commands)
        for (const call_family& family : families)
            list.push_back({c, &family});
    return list;
}

class every_call_failing_in_turn : public testing::TestWithParam<command_and_family> {};

TEST_P(every_call_failing_in_turn, leaves_the_program_whole_and_nothing_lost) {
    const auto [c, family] = GetParam();
    const std::vector<unsigned> uses = uses_of(*c);
    ASSERT_EQ(static_cast<int>(uses.size()), call_count) << "the dry run did not report";
    const std::vector<fault> plan = every_fault(uses, *family);
    if (plan.empty()) GTEST_SKIP() << c->what << " makes no call of the " << family->what;
    for (const fault& f : plan) {
        SCOPED_TRACE(std::string(c->what) + ": " + describe(f));
        run_under(*c, [f] {
            if (f.error == short_write) {
                faults::write_short(f.nth, 100);
            } else {
                faults::fail(static_cast<host_call>(f.call), f.error, f.nth);
            }
        });
        // A child inherits the failures seen so far: later cases would
        // all seem to fail.
        if (testing::Test::HasFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(during, every_call_failing_in_turn, testing::ValuesIn(every_command_and_family()),
                         [](const testing::TestParamInfo<command_and_family>& info) {
                             return case_name(std::string(info.param.c->what) + " " +
                                              info.param.family->what);
                         });

// A write that the disk put off until the close (a network file system, a
// quota met only when the data went out) fails the close: each command that
// writes names it as the write error it is.
TEST(fault_suite, a_write_error_deferred_to_the_close_is_reported) {
    for (const command* c : {&copy_of_marked_files, &tree_copy, &binary_join, &split_by_size}) {
        for (int error : {ENOSPC, EIO}) {
            SCOPED_TRACE(std::string(c->what) + ": every close failing with errno " + std::to_string(error));
            run_under(
                *c, [error] { faults::fail(host_call::close, error, 1, faults::every_use); }, "", "",
                std::vector<std::string>{"Write Error"});
        }
    }
}

// The split writes its pieces through a stream: a write that fails there
// (a full disk, a failing one) is the split's write error, not a piece
// cut short in silence.
TEST(fault_suite, a_failing_stream_write_of_the_split_is_reported) {
    for (int error : {ENOSPC, EIO}) {
        SCOPED_TRACE("every write failing with errno " + std::to_string(error));
        run_under(
            split_by_size, [error] { faults::fail(host_call::write, error, 1, faults::every_use); }, "", "",
            std::vector<std::string>{"Write Error"});
    }
    SCOPED_TRACE("the first write short, the next failing");
    run_under(
        split_by_size,
        [] {
            faults::write_short(1, 100);
            faults::fail(host_call::write, ENOSPC, 2, faults::every_use);
        },
        "", "", std::vector<std::string>{"Write Error"});
}

// A disk that goes bad below one directory of the sandbox (the sources or
// the destination) while everything else works: each command meets each
// way, and its one popup names the failure ("" for none: a delete that DOS
// refuses without a device error goes on quietly and keeps the file). The
// creating opens are those that may write, with mkdir; from the from-th use
// on, every use there fails.
struct disk_fault {
    const command* c;
    const char* under;
    std::vector<host_call> calls;
    bool creates;
    int error;
    unsigned from;
    std::vector<std::string> named;
};

const std::vector<host_call> reads = {host_call::read};
const std::vector<host_call> writes = {host_call::write};
const std::vector<host_call> creates = {host_call::open, host_call::openat2, host_call::mkdir};
const std::vector<host_call> unlinks = {host_call::unlink};
const std::vector<host_call> renames = {host_call::rename, host_call::renameat2};

const disk_fault disk_faults[] = {
    {&copy_of_marked_files, "c/src", reads, false, EIO, 1, {"Read Error"}},
    {&copy_of_marked_files, "d", writes, false, ENOSPC, 3, {"Write Error"}},
    {&copy_of_marked_files, "d", writes, false, EIO, 1, {"Write Error"}},
    {&copy_of_marked_files, "d", creates, true, EROFS, 1, {"Write Error"}},
    {&copy_of_marked_files, "d", creates, true, EACCES, 1, {"Write Error"}},
    {&tree_copy, "c/src", reads, false, EIO, 1, {"Read Error"}},
    {&tree_copy, "d", writes, false, ENOSPC, 1, {"Write Error"}},
    {&tree_copy, "d", creates, true, EROFS, 1, {"Write protected"}},
    // A refused level counts as one that exists; what fails first inside
    // it (a file's create, or the subdirectory's level) depends on the
    // order of the source directory.
    {&tree_copy, "d", creates, true, EACCES, 1, {"Write Error", "Drive or Name Error"}},
    {&binary_join, "c/src", reads, false, EIO, 2, {"Read Error"}},
    {&binary_join, "d", writes, false, ENOSPC, 2, {"Write Error"}},
    {&binary_join, "d", writes, false, EIO, 1, {"Write Error"}},
    {&binary_join, "d", creates, true, EROFS, 1, {"Write Error"}},
    {&split_by_size, "c/src", reads, false, EIO, 1, {"Open or Write Error"}},
    {&split_by_size, "d", writes, false, ENOSPC, 1, {"Write Error"}},
    {&split_by_size, "d", creates, true, EROFS, 1, {"Write Error"}},
    {&delete_of_marked_files, "c/src", unlinks, false, EROFS, 1, {"Write protected"}},
    {&delete_of_marked_files, "c/src", unlinks, false, EIO, 1, {"Write Error"}},
    {&delete_of_marked_files, "c/src", unlinks, false, EACCES, 1, {}},
    {&rename_of_a_file, "c/src", renames, false, EACCES, 1, {"Drive or Name Error"}},
    {&rename_of_a_file, "c/src", renames, false, EROFS, 1, {"Drive or Name Error"}},
};

TEST(fault_suite, a_disk_going_bad_below_one_directory_is_named_by_each_command) {
    for (const disk_fault& f : disk_faults) {
        SCOPED_TRACE(std::string(f.c->what) + " with " + call_name(static_cast<int>(f.calls[0])) +
                     (f.creates ? " (creating)" : "") + " failing errno " + std::to_string(f.error) +
                     " below " + f.under);
        run_planned(
            *f.c,
            [&](const scratch_directory& scratch) {
                faults::only_below(scratch.at(f.under).c_str(), f.creates);
                for (host_call call : f.calls)
                    faults::fail(call, f.error, f.from, faults::every_use);
            },
            "", "", f.named);
        if (testing::Test::HasFailure()) return;
    }
}

TEST(fault_suite, a_read_only_drive_refuses_each_copy_and_keeps_its_files) {
    for (const command* c : {&copy_of_marked_files, &tree_copy}) {
        SCOPED_TRACE(c->what);
        run_under(
            *c, [] {}, "", ",readonly");
    }
}

TEST(fault_suite, a_drive_that_vanishes_before_the_copy_is_reported) {
    for (const command* c : {&copy_of_marked_files, &tree_copy}) {
        SCOPED_TRACE(c->what);
        run_scenario([&](const scratch_directory& scratch) {
            sandbox(scratch);
            const tree_snapshot sources = snapshot_of(scratch.at("c"));
            ASSERT_TRUE(start_torv(drives_of(scratch)));
            c->keys();
            fs::remove_all(scratch.at("d"));
            press_and_wait(enter);
            EXPECT_TRUE(answer_until_done()) << "no error popup" << screen_dump();
            EXPECT_EQ(snapshot_differences(sources, snapshot_of(scratch.at("c"))), "");
            EXPECT_TRUE(screen_shows("Path = C:\\SRC")) << screen_dump();
            for (int i = 0; i < 20 && !machine::ended(); ++i)
                press_and_wait(esc);
            EXPECT_EQ(machine::exit_code(), 1);
        });
    }
}

}  // namespace

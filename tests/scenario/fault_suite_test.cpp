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

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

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
void run_under(const command& c, const std::function<void()>& plan, const std::string& counts = "",
               const std::string& d_flags = "") {
    run_scenario([&](const scratch_directory& scratch) {
        sandbox(scratch);
        const tree_snapshot drives = snapshot_of(scratch.path());
        const std::string alpha = read_file(scratch.at("c/src/a.txt"));
        ASSERT_TRUE(start_torv(drives_of(scratch, d_flags)));
        c.keys();
        plan();
        watch_notes();
        press_and_wait(c.go);  // the last question: the command works
        const bool error_shown = answer_until_done();
        if (!counts.empty()) {
            std::ofstream out(counts);
            for (int call = 0; call < call_count; ++call)
                out << faults::uses(static_cast<host_call>(call)) << "\n";
        }
        faults::reset();

        machine::watch_program(nullptr);
        EXPECT_TRUE(c.done(scratch) || error_shown)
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

// Every use of every call the command makes, failing with the errors that
// a failing disk gives there: each of the first uses, then every
// later_use_step-th (a stream's many small reads and writes would make the
// run long without finding more), and the last.
constexpr unsigned first_uses_each = 40;
constexpr unsigned later_use_step = 25;
std::vector<fault> every_fault(const std::vector<unsigned>& uses) {
    std::vector<fault> plan;
    for (int call = 0; call < static_cast<int>(uses.size()); ++call) {
        std::vector<int> errors = {EIO};
        const auto which = static_cast<host_call>(call);
        // No disk makes these fail: the descriptor of an open directory
        // stream, the heap handed back, the clock.
        if (which == host_call::dirfd || which == host_call::malloc_trim || which == host_call::clock_gettime)
            continue;
        if (which == host_call::write || which == host_call::ftruncate) errors.push_back(ENOSPC);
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

void every_fault_during(const command& c) {
    const std::vector<unsigned> uses = uses_of(c);
    ASSERT_EQ(static_cast<int>(uses.size()), call_count) << "the dry run did not report";
    const std::vector<fault> plan = every_fault(uses);
    ASSERT_FALSE(plan.empty());
    for (const fault& f : plan) {
        SCOPED_TRACE(std::string(c.what) + ": " + describe(f));
        run_under(c, [f] {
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

TEST(fault_suite, every_call_failing_in_turn_during_a_copy_of_marked_files) {
    every_fault_during(copy_of_marked_files);
}

TEST(fault_suite, every_call_failing_in_turn_during_a_tree_copy) {
    every_fault_during(tree_copy);
}

TEST(fault_suite, every_call_failing_in_turn_during_a_join) {
    every_fault_during(binary_join);
}

TEST(fault_suite, every_call_failing_in_turn_during_a_split) {
    every_fault_during(split_by_size);
}

TEST(fault_suite, every_call_failing_in_turn_during_a_delete) {
    every_fault_during(delete_of_marked_files);
}

TEST(fault_suite, every_call_failing_in_turn_during_a_rename) {
    every_fault_during(rename_of_a_file);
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

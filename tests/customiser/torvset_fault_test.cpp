// TORVSET under fire: each host call it makes fails in turn at each of its
// uses (an I/O error everywhere, a full disk and a short write at each
// write). Whatever fails, it must end with one of its own exit codes, never
// claim a patch it did not make, leave TORV.CNF alone, and leave TORV.EXE
// as it was wherever it says nothing was written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "customiser/torvset_main.h"
#include "platform/host/dos/linux/fault_seams.h"
#include "platform/host/host_dos.h"
#include "read_file.h"
#include "scenario.h"
#include "temp_directory.h"

namespace {

namespace fs = std::filesystem;
namespace faults = host::dos::faults;
using host::dos::host_call;

constexpr int call_count = static_cast<int>(host_call::count);
constexpr unsigned first_uses_each = 40;
constexpr unsigned later_use_step = 25;
constexpr int short_write = -1;

const char* const cnf =
    "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16\n"
    "101,102,103,104,105,106,107,108,109,110,111,112,113,114,115,116,117,118\n"
    "L7,E7,L8,E8,L9,E9,L10,E10,L11,E11,L12,E12\n"
    "view,edit,binedit\n"
    "1,0,0,1,0,0,-1,1,1,1,1\n";

// The codes after which TORVSET has written nothing.
const std::set<int> nothing_written = {2, 3, 5, 6, 7, 8, 9};
const std::set<int> its_codes = {0, 2, 3, 5, 6, 7, 8, 9, 10, 11};

struct fault {
    int call;
    int error;
    unsigned nth;
};

// TORVSET in dir (drive C:) under plan; its exit code, and the uses of
// each call written to counts when given. Runs in the scenario's child.
int torvset_in(const std::string& dir, const std::function<void()>& plan, const std::string& counts = "") {
    std::string error;
    if (chdir(dir.c_str()) != 0) return -1;
    if (!host::dos_start(("C=" + dir).c_str(), error) || !host::dos_enter_start_directory(error)) return -1;
    plan();
    const int code = torvset_main();
    if (!counts.empty()) {
        std::ofstream out(counts);
        for (int call = 0; call < call_count; ++call)
            out << faults::uses(static_cast<host_call>(call)) << "\n";
    }
    faults::reset();
    return code;
}

void lay_out(const scratch_directory& scratch) {
    fs::create_directories(scratch.at("c"));
    fs::copy_file(TORV_EXE_PATH, scratch.at("c/TORV.EXE"));
    scratch.write("c/TORV.CNF", cnf);
}

TEST(torvset_faults, every_call_failing_in_turn_leaves_a_true_exit_code_and_no_half_truths) {
    const fs::path work = make_temp_directory("torvset-faults");
    ASSERT_FALSE(work.empty());
    const std::string counts = (work / "uses").string();
    const std::string patched = (work / "patched").string();
    // The run without faults: how often each call is used, and the patch.
    run_scenario([&](const scratch_directory& scratch) {
        lay_out(scratch);
        ASSERT_EQ(torvset_in(
                      scratch.at("c"), [] { faults::fail(host_call::rmdir, EIO, 1000000); }, counts),
                  0);
        fs::copy_file(scratch.at("c/TORV.EXE"), patched);
    });
    std::vector<unsigned> uses;
    std::ifstream in(counts);
    for (unsigned n = 0; in >> n;)
        uses.push_back(n);
    ASSERT_EQ(static_cast<int>(uses.size()), call_count);
    const std::string original = read_file(TORV_EXE_PATH);
    const std::string expected = read_file(patched);
    ASSERT_NE(original, expected) << "the patch changes TORV.EXE";

    std::vector<fault> plan;
    for (int call = 0; call < call_count; ++call) {
        for (unsigned nth = 1; nth <= uses[call]; nth += nth < first_uses_each ? 1 : later_use_step) {
            plan.push_back({call, EIO, nth});
            if (static_cast<host_call>(call) == host_call::write) {
                plan.push_back({call, ENOSPC, nth});
                plan.push_back({call, short_write, nth});
            }
        }
    }
    ASSERT_FALSE(plan.empty());
    for (const fault& f : plan) {
        SCOPED_TRACE("call " + std::to_string(f.call) + " use " + std::to_string(f.nth) + " errno " +
                     std::to_string(f.error));
        run_scenario([&](const scratch_directory& scratch) {
            lay_out(scratch);
            const int code = torvset_in(scratch.at("c"), [&] {
                if (f.error == short_write)
                    faults::write_short(f.nth, 100);
                else
                    faults::fail(static_cast<host_call>(f.call), f.error, f.nth);
            });
            EXPECT_TRUE(its_codes.count(code) == 1) << "exit code " << code;
            const std::string now = read_file(scratch.at("c/TORV.EXE"));
            if (code == 0 || code == 11) {
                EXPECT_TRUE(now == expected) << "a patch claimed but not made";
            }
            if (nothing_written.count(code) == 1) {
                EXPECT_TRUE(now == original) << "written after all: " << code;
            }
            EXPECT_EQ(now.size(), original.size());
            EXPECT_EQ(read_file(scratch.at("c/TORV.CNF")), cnf);
        });
        if (testing::Test::HasFailure()) break;
    }
    fs::remove_all(work);
}

}  // namespace

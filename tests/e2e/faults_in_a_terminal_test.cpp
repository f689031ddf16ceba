// The built TORV.EXE in a real terminal while its disk goes bad: a library
// preloaded into the process fails the C library's file calls on the
// sandbox's files and directories (never on the terminal). Each file
// command meets one way its disk can fail; the popup must name the
// failure, the program must then still answer keys and do further work,
// Esc must quit and give the terminal back as it was, and nothing the user
// did not ask to replace may be lost.
#include <elf.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "fault_sandbox.h"
#include "read_file.h"
#include "terminal_driver.h"
#include "tree_snapshot.h"

namespace {

namespace fs = std::filesystem;

// A command as the user gives it, up to and including its last question.
struct command {
    const char* what;
    std::function<bool(terminal_driver&)> give;
    std::vector<std::string> replaced;  // below the sandbox: what the user asked to replace or delete
};

// The files as the list shows them.
const std::string a_txt = "A       .TXT";
const std::string b_txt = "B       .TXT";
const std::string big_bin = "BIG     .BIN";

bool mark(terminal_driver& t, const std::string& name, int marked) {
    if (!t.bar_onto(name)) return false;
    t.key(pc_key::tab);
    if (!t.wait_for("Marked Files:    " + std::to_string(marked))) return false;
    // Marking empties the type-ahead: the next key once it is done.
    t.settle();
    return true;
}

const command copy_of_marked_files = {
    "copy",
    [](terminal_driver& t) {
        return mark(t, a_txt, 1) && mark(t, b_txt, 2) && mark(t, big_bin, 3) && (t.type("c"), true) &&
               t.answer("Input Drive, Path >", "D:\\DST") && t.answer("[Copy]  to D:\\DST  OK (y/n) ? Y");
    },
    {"d/dst/b.txt"},
};

const command tree_copy = {
    "tree_copy",
    [](terminal_driver& t) {
        return t.bar_onto("TREE") && (t.type("c"), true) && t.answer("Input Drive, Path >", "D:\\TREE") &&
               t.answer("[Dircopy]  to D:\\TREE  OK (y/n) ? Y");
    },
    {},
};

const command binary_join = {
    "join",
    [](terminal_driver& t) {
        return mark(t, a_txt, 1) && mark(t, big_bin, 2) && (t.key(pc_key::f2), true) &&
               t.answer("Input File Name >", "D:\\DST\\ALL.BIN") && t.answer("ALL.BIN  OK (y/n) ? Y");
    },
    {},
};

const command split_by_size = {
    "split",
    [](terminal_driver& t) {
        return t.bar_onto(big_bin) && (t.key(pc_key::f4), true) && t.answer("To Drive, Path >", "D:\\DST") &&
               t.answer("[Make split file]") && t.answer("Input desired Number");
    },
    {},
};

const command delete_of_marked_files = {
    "delete",
    [](terminal_driver& t) {
        return mark(t, a_txt, 1) && mark(t, b_txt, 2) && (t.type("d"), true) && t.wait_for("(y/n)") &&
               (t.settle(), t.type("y"), true);
    },
    {"c/src/a.txt", "c/src/b.txt"},
};

const command rename_of_a_file = {
    "rename",
    [](terminal_driver& t) {
        return t.bar_onto(a_txt) && (t.type("r"), true) && t.answer("Input new name >", "Z.TXT") &&
               t.answer("to Z.TXT  OK (y/n) ? Y");
    },
    {"c/src/a.txt"},
};

// Where the disk goes bad (below the sources or the destination), which
// calls fail, with which error, from which use on; the popup's text.
struct fault_case {
    const command* c;
    const char* under;
    const char* calls;
    int error;
    const char* error_name;
    int from;
    const char* message;
};

void PrintTo(const fault_case& f, std::ostream* out) {
    *out << f.c->what << " with " << f.calls << " failing " << f.error_name << " below " << f.under;
}

// One way per command: every way a disk can fail below a directory is
// named in-process (fault_suite_test: a disk going bad below one
// directory), where it runs in a moment; here each command shows what only
// the real process in a real terminal can: the popup on the screen, the
// program answering keys and working after it, and the terminal given back
// as it was. "create" fails the opens that may write and mkdir alike, as a
// file system mounted read-only does.
const fault_case cases[] = {
    {&copy_of_marked_files, "d", "write", ENOSPC, "ENOSPC", 3, "Write Error"},
    {&tree_copy, "d", "create", EROFS, "EROFS", 1, "Write protected"},
    {&binary_join, "c/src", "read", EIO, "EIO", 2, "Read Error"},
    {&split_by_size, "d", "write", ENOSPC, "ENOSPC", 1, "Write Error"},
    {&delete_of_marked_files, "c/src", "unlink", EIO, "EIO", 1, "Write Error"},
    {&rename_of_a_file, "c/src", "rename", EACCES, "EACCES", 1, "Drive or Name Error"},
};

std::string case_name(const testing::TestParamInfo<fault_case>& info) {
    const fault_case& f = info.param;
    std::string name = std::string(f.c->what) + "_" + f.calls + "_" + f.error_name + "_below_" + f.under;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

// Whether program has a dynamic loader, which alone preloads libraries (a
// statically linked program relocates itself and loads nothing). The
// sanitizer build the tests are built with has one; the release, linked
// whole, has not, which is why it is not run here.
bool takes_a_preload(const std::string& program) {
    std::ifstream in(program, std::ios::binary);
    Elf64_Ehdr header = {};
    if (!in.read(reinterpret_cast<char*>(&header), sizeof header)) return false;
    for (int i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment = {};
        in.seekg(static_cast<std::streamoff>(header.e_phoff + static_cast<uint64_t>(i) * header.e_phentsize));
        if (!in.read(reinterpret_cast<char*>(&segment), sizeof segment)) return false;
        if (segment.p_type == PT_INTERP) return true;
    }
    return false;
}

class faults_in_a_terminal : public testing::TestWithParam<fault_case> {
protected:
    void SetUp() override {
        if (access(TORV_EXE_PATH, X_OK) != 0) GTEST_SKIP() << "TORV.EXE is not built";
        program_ = TORV_EXE_PATH;
        if (access(TORV_FAULT_PRELOAD_PATH, R_OK) != 0) GTEST_SKIP() << "the fault library is not built";
        if (!takes_a_preload(program_))
            GTEST_SKIP() << program_ << " is linked statically: no library can be preloaded into it";
        driver_ = make_kitty_driver();
        if (!driver_->missing().empty()) GTEST_SKIP() << driver_->missing();
        lay_out_fault_sandbox(sandbox_);
    }
    void TearDown() override { driver_.reset(); }

    std::string at(const std::string& relative) const { return sandbox_.at(relative); }

    bool start() {
        const fault_case& f = GetParam();
        terminal_launch launch;
        launch.program = program_;
        launch.directory = at("c/src");
        // The sanitizers' runtime wants to come first; here the fault
        // library does, and only its own calls lie between them.
        const char* asan = std::getenv("ASAN_OPTIONS");
        launch.environment = {
            {"TORV_DRIVES", "C=" + at("c") + ";D=" + at("d")},
            {"TERM", "xterm-256color"},
            {"LD_PRELOAD", TORV_FAULT_PRELOAD_PATH},
            {"ASAN_OPTIONS", std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0"},
            {"TORV_FAULT_UNDER", at(f.under)},
            {"TORV_FAULT_CALLS", f.calls},
            {"TORV_FAULT_ERRNO", std::to_string(f.error)},
            {"TORV_FAULT_FROM", std::to_string(f.from)},
        };
        // Sorted by name, so that the bar walks down onto each file.
        if (!driver_->start(launch) || !driver_->wait_for("Path = C:\\SRC")) return false;
        driver_->type("s");
        return driver_->answer("Sort by File Name") && driver_->wait_for("Path = C:\\SRC");
    }

    // Every question the command still asks answered (a namesake replaced,
    // the parts of a join kept), and the popups read and closed: their
    // texts.
    std::vector<std::string> answer_until_done() {
        std::vector<std::string> popups;
        // A command beeps and notes its steps as it goes: it is done once
        // the screen has stayed still, with nothing to answer, twice over
        // (a loaded machine may pause it once that long).
        int quiet = 0;
        for (int i = 0; i < 20 && quiet < 2; ++i) {
            still_for(800);
            const std::string screen = driver_->screen();
            ++quiet;
            if (screen.find("File with Same Name Exists") != std::string::npos) {
                driver_->key(pc_key::down);
                driver_->key(pc_key::down);
                driver_->settle();
                driver_->key(pc_key::enter);
            } else if (screen.find("Hit any Key !") != std::string::npos) {
                popups.push_back(popup_text());
                driver_->type(" ");
            } else if (screen.find("[Delete] Marked Files") != std::string::npos) {
                driver_->type("n");
            } else if (screen.find("(y/n)") != std::string::npos) {
                driver_->type("y");
            } else {
                continue;
            }
            quiet = 0;
        }
        if (quiet < 2) ADD_FAILURE() << "the command kept asking\n" << driver_->screen();
        return popups;
    }
    // Waits until the screen below the clock's row has not changed for
    // quiet_ms (the clock moves each second).
    void still_for(int quiet_ms) {
        const auto below_the_clock = [this] {
            const std::string screen = driver_->screen();
            return screen.substr(std::min(screen.find('\n'), screen.size()));
        };
        std::string last = below_the_clock();
        auto since = std::chrono::steady_clock::now();
        const auto give_up = since + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() - since < std::chrono::milliseconds(quiet_ms) &&
               std::chrono::steady_clock::now() < give_up) {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            const std::string now = below_the_clock();
            if (now != last) {
                last = now;
                since = std::chrono::steady_clock::now();
            }
        }
    }
    // The row above "Hit any Key !": the error's text.
    std::string popup_text() {
        const std::vector<std::string> rows = driver_->rows();
        for (std::size_t r = 1; r < rows.size(); ++r)
            if (rows[r].find("Hit any Key !") != std::string::npos) return rows[r - 1];
        return "";
    }

    std::string program_;
    std::unique_ptr<terminal_driver> driver_;
    scratch_directory sandbox_;
};

TEST_P(faults_in_a_terminal, the_failure_is_named_and_the_program_and_the_terminal_carry_on) {
    const fault_case& f = GetParam();
    const tree_snapshot before = snapshot_of(sandbox_.path());
    ASSERT_TRUE(start()) << driver_->screen();
    ASSERT_TRUE(f.c->give(*driver_)) << driver_->screen();
    const std::vector<std::string> popups = answer_until_done();
    ASSERT_EQ(popups.size(), 1u) << "one popup: " << testing::PrintToString(popups) << "\n"
                                 << driver_->screen();
    EXPECT_NE(popups[0].find(f.message), std::string::npos) << popups[0] << " does not name " << f.message;

    // Back on the panel, and it still works: a directory made and listed.
    ASSERT_TRUE(driver_->wait_for("Path = C:\\SRC")) << driver_->screen();
    // Past the command's closing pause, which empties the type-ahead.
    driver_->settle(800);
    driver_->type("m");
    ASSERT_TRUE(driver_->answer("[Make Dir] Input Directory Name >", "AFTER")) << driver_->screen();
    ASSERT_TRUE(driver_->answer("OK (y/n) ? ")) << driver_->screen();
    EXPECT_TRUE(wait_for_file(at("c/src/after"))) << driver_->screen();
    EXPECT_TRUE(driver_->wait_for("AFTER")) << driver_->screen();

    driver_->settle();
    driver_->key(pc_key::esc);
    EXPECT_EQ(driver_->exit_code(30), 1);
    EXPECT_EQ(driver_->left_changed(), "");

    // Nothing lost beyond what the user asked to replace; a rename's file
    // is under one of its names.
    const tree_snapshot after = snapshot_of(sandbox_.path());
    for (const auto& [path, state] : before) {
        if (std::find(f.c->replaced.begin(), f.c->replaced.end(), path) != f.c->replaced.end()) continue;
        const auto now = after.find(path);
        EXPECT_TRUE(now != after.end() && now->second == state) << path << " lost or changed";
    }
    if (f.c == &rename_of_a_file) {
        EXPECT_TRUE(read_file(at("c/src/a.txt")) == "alpha\n" || read_file(at("c/src/z.txt")) == "alpha\n")
            << "the renamed file is lost";
    }
    if (f.c == &delete_of_marked_files) {
        EXPECT_EQ(snapshot_differences(before, after), "new c/src/after\n")
            << "a failed delete keeps the files";
    }
}

INSTANTIATE_TEST_SUITE_P(each, faults_in_a_terminal, testing::ValuesIn(cases), case_name);

}  // namespace

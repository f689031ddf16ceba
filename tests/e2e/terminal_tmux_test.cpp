// The built TORV.EXE in a tmux pane: the pane goes to the alternate screen,
// q ends TORV with exit code 1, and the pane is back on its normal screen.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "shell_command.h"
#include "temp_directory.h"

namespace {

namespace fs = std::filesystem;

class torv_in_tmux : public testing::Test {
protected:
    void SetUp() override {
        if (access(TORV_EXE_PATH, X_OK) != 0) GTEST_SKIP() << "TORV.EXE is not built";
        if (run_shell("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
        drive_ = make_temp_directory("torv-tmux");
        ASSERT_FALSE(drive_.empty());
        fs::create_directory(drive_ / "sub");
        // A server of its own, without the user's configuration.
        tmux_ = "tmux -L torv-e2e-" + std::to_string(getpid()) + " -f /dev/null ";
    }

    void TearDown() override {
        if (!tmux_.empty()) run_shell(tmux_ + "kill-server 2>/dev/null");
        if (!drive_.empty()) fs::remove_all(drive_);
    }

    std::string pane(const std::string& format) {
        return run_shell(tmux_ + "display-message -p -t torv " + shell_quoted(format));
    }

    bool wait_for(const std::string& format, const std::string& value) {
        for (int i = 0; i < 200; ++i) {
            if (pane(format) == value) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    std::string tmux(const std::string& arguments) { return run_shell(tmux_ + arguments); }
    // The pane below its title row, whose clock moves on, and below the
    // drive's free and used bytes, which move with whatever else writes to
    // the disk.
    std::string panel() {
        std::string text = tmux("capture-pane -p -t torv");
        std::size_t title_end = text.find('\n');
        std::size_t figures_end = title_end == std::string::npos ? title_end : text.find('\n', title_end + 1);
        return figures_end == std::string::npos ? std::string() : text.substr(figures_end + 1);
    }

    // TORV in drive_/sub with only drive_/bin and the system's utilities on
    // the search path, the cursor moved onto the first file; the panel as
    // it then stands. The scripts in bin talk to the test through files
    // there, so that the time of the panel's ".." stays.
    std::string start_on_first_file() {
        std::string command = "cd " + shell_quoted((drive_ / "sub").string()) +
                              " && E2E_DIR=" + shell_quoted((drive_ / "bin").string()) +
                              " PATH=" + shell_quoted((drive_ / "bin").string()) +
                              ":/usr/bin:/bin TORV_DRIVES=" + shell_quoted("C=" + drive_.string()) + " " +
                              shell_quoted(TORV_EXE_PATH);
        fs::create_directories(drive_ / "bin");
        tmux("new-session -d -s torv -x 80 -y 25 " + shell_quoted(command));
        if (!wait_for("#{alternate_on}", "1")) return "";
        for (int i = 0; i < 100 && panel().find(".TXT") == std::string::npos &&
                        panel().find(".LZH") == std::string::npos;
             ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        tmux("send-keys -t torv Down");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return panel();
    }

    // Waits until the panel reads as before, or the time is up; what it reads.
    std::string panel_back(const std::string& before) {
        std::string after;
        for (int i = 0; i < 100 && (after = panel()) != before; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return after;
    }

    fs::path drive_;
    std::string tmux_;
};

TEST_F(torv_in_tmux, q_quits_with_exit_code_1_and_the_pane_leaves_the_alternate_screen) {
    // The pane's shell waits for TORV and ends with its exit code. tmux 3.3
    // loses a pane's exit status when the pane's terminal closes before it
    // has reaped the process, so a sleeper that ignores the hang-up keeps
    // the terminal open a moment after the shell has ended.
    std::string command = "cd " + shell_quoted(drive_.string()) +
                          " && TORV_DRIVES=" + shell_quoted("C=" + drive_.string()) + " " +
                          shell_quoted(TORV_EXE_PATH) + "; status=$?; (trap '' HUP; sleep 1) & exit $status";
    run_shell(tmux_ + "new-session -d -s torv -x 80 -y 25 " + shell_quoted(command) +
              " \\; set-option -w -t torv remain-on-exit on");
    ASSERT_TRUE(wait_for("#{alternate_on}", "1")) << run_shell(tmux_ + "capture-pane -p -t torv");
    for (int i = 0; i < 100 && run_shell(tmux_ + "capture-pane -p -t torv").find("SUB") == std::string::npos;
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));

    run_shell(tmux_ + "send-keys -t torv q");
    ASSERT_TRUE(wait_for("#{pane_dead}", "1")) << run_shell(tmux_ + "capture-pane -p -t torv");
    EXPECT_EQ(pane("#{pane_dead_status}"), "1");
    EXPECT_EQ(pane("#{alternate_on}"), "0");
}

// V hands the file to the viewer on the pane's normal screen, with the
// cursor shown; when the viewer ends, the panel is back as it was.
TEST_F(torv_in_tmux, the_viewer_gets_the_normal_screen_and_the_panel_comes_back_intact) {
    std::ofstream(drive_ / "sub" / "NOTE.TXT") << "note";
    fs::create_directories(drive_ / "bin");
    fs::path viewer = drive_ / "bin" / "lumo";
    std::ofstream(viewer) << "#!/bin/sh\nprintf '%s in %s' \"$1\" \"$(pwd -P)\" >\"$E2E_DIR/viewed\"\n"
                             "while [ ! -e \"$E2E_DIR/release\" ]; do sleep 0.05; done\n";
    fs::permissions(viewer, fs::perms::owner_all);
    std::string before = start_on_first_file();
    ASSERT_NE(before.find("NOTE"), std::string::npos) << before;

    tmux("send-keys -t torv v");
    fs::path viewed = drive_ / "bin" / "viewed";
    for (int i = 0; i < 200 && !fs::exists(viewed); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(fs::exists(viewed)) << panel();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::ifstream in(viewed);
    std::string received((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(received, "NOTE.TXT in " + fs::canonical(drive_ / "sub").string());
    EXPECT_EQ(pane("#{alternate_on}"), "0") << "the viewer has the normal screen";
    EXPECT_EQ(pane("#{cursor_flag}"), "1") << "and a cursor";

    std::ofstream(drive_ / "bin" / "release") << "";
    ASSERT_TRUE(wait_for("#{alternate_on}", "1"));
    EXPECT_EQ(panel_back(before), before);
    EXPECT_EQ(pane("#{cursor_flag}"), "0") << "the panel hides the cursor again";
}

// The archive listing's program is not there: the panel comes back intact,
// and the shell's message stays on the normal screen.
TEST_F(torv_in_tmux, a_program_not_found_leaves_its_message_and_the_panel_intact) {
    std::ofstream(drive_ / "sub" / "ARCHIVE.LZH") << "lzh";
    std::string before = start_on_first_file();
    ASSERT_NE(before.find("ARCHIVE"), std::string::npos) << before;
    tmux("send-keys -t torv Enter");
    std::string normal;
    for (int i = 0;
         i < 100 && (normal = tmux("capture-pane -a -p -t torv")).find("not found") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_NE(normal.find("LUMO"), std::string::npos) << normal;
    EXPECT_NE(normal.find("not found"), std::string::npos) << normal;
    ASSERT_TRUE(wait_for("#{alternate_on}", "1"));
    // The panel is back as it was, but for the note on the message row.
    std::string after;
    for (int i = 0; i < 100 && (after = panel()).find("Cannot run LUMO -L") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_NE(after.find("Cannot run LUMO -L"), std::string::npos) << after;
    std::istringstream before_rows(before), after_rows(after);
    for (std::string b, a; std::getline(before_rows, b) && std::getline(after_rows, a);)
        if (a.find("Cannot run") == std::string::npos) {
            EXPECT_EQ(a, b);
        }
}

// A typed command runs on the pane's normal screen; its output and the
// pause stay there until a key is struck, then the panel is back (tmux
// leaves out the pause's trailing blank).
TEST_F(torv_in_tmux, a_dos_command_shows_its_output_and_waits_for_a_key) {
    std::ofstream(drive_ / "sub" / "NOTE.TXT") << "note";
    std::string before = start_on_first_file();
    ASSERT_NE(before.find("NOTE"), std::string::npos) << before;
    tmux("send-keys -t torv h");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    tmux("send-keys -t torv -l 'echo said-$((6*7))'");
    tmux("send-keys -t torv Enter");
    ASSERT_TRUE(wait_for("#{alternate_on}", "0")) << panel();
    std::string normal;
    for (int i = 0;
         i < 100 && (normal = tmux("capture-pane -p -t torv")).find("Hit any Key !") == std::string::npos;
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_NE(normal.find("said-42"), std::string::npos) << normal;
    EXPECT_NE(normal.find("Hit any Key !"), std::string::npos) << normal;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(pane("#{alternate_on}"), "0") << "still waiting for the key";
    tmux("send-keys -t torv x");
    ASSERT_TRUE(wait_for("#{alternate_on}", "1"));
    EXPECT_EQ(panel_back(before), before);
}

}  // namespace

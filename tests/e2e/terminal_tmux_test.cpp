// The built TORV.EXE in a tmux pane: the pane goes to the alternate screen,
// q ends TORV with exit code 1, and the pane is back on its normal screen.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "temp_directory.h"

namespace {

namespace fs = std::filesystem;

// Runs a shell command; its standard output without the last newline.
std::string run(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return output;
    std::array<char, 4096> buffer;
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
        output.append(buffer.data(), n);
    pclose(pipe);
    while (!output.empty() && output.back() == '\n')
        output.pop_back();
    return output;
}

std::string shell_quoted(const std::string& text) {
    std::string q = "'";
    for (char c : text)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

class torv_in_tmux : public testing::Test {
protected:
    void SetUp() override {
        if (access(TORV_EXE_PATH, X_OK) != 0) GTEST_SKIP() << "TORV.EXE is not built";
        if (run("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
        drive_ = make_temp_directory("torv-tmux");
        ASSERT_FALSE(drive_.empty());
        fs::create_directory(drive_ / "sub");
        // A server of its own, without the user's configuration.
        tmux_ = "tmux -L torv-e2e-" + std::to_string(getpid()) + " -f /dev/null ";
    }

    void TearDown() override {
        if (!tmux_.empty()) run(tmux_ + "kill-server 2>/dev/null");
        if (!drive_.empty()) fs::remove_all(drive_);
    }

    std::string pane(const std::string& format) {
        return run(tmux_ + "display-message -p -t torv " + shell_quoted(format));
    }

    bool wait_for(const std::string& format, const std::string& value) {
        for (int i = 0; i < 200; ++i) {
            if (pane(format) == value) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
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
    run(tmux_ + "new-session -d -s torv -x 80 -y 25 " + shell_quoted(command) +
        " \\; set-option -w -t torv remain-on-exit on");
    ASSERT_TRUE(wait_for("#{alternate_on}", "1")) << run(tmux_ + "capture-pane -p -t torv");
    for (int i = 0; i < 100 && run(tmux_ + "capture-pane -p -t torv").find("SUB") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));

    run(tmux_ + "send-keys -t torv q");
    ASSERT_TRUE(wait_for("#{pane_dead}", "1")) << run(tmux_ + "capture-pane -p -t torv");
    EXPECT_EQ(pane("#{pane_dead_status}"), "1");
    EXPECT_EQ(pane("#{alternate_on}"), "0");
}

}  // namespace

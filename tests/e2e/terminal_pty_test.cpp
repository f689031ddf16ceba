// The built TORV.EXE in a pseudo-terminal: it takes the alternate screen,
// answers a resize, and gives the terminal back exactly as it found it,
// whether it quits or is killed.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "temp_directory.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::steady_clock;

constexpr std::string_view take_alternate_screen = "\x1b[?1049h";
constexpr std::string_view leave_alternate_screen = "\x1b[?1049l";

class torv_in_a_pty : public testing::Test {
protected:
    void SetUp() override {
        if (access(TORV_EXE_PATH, X_OK) != 0) GTEST_SKIP() << "TORV.EXE is not built";
        drive_ = make_temp_directory("torv-pty");
        ASSERT_FALSE(drive_.empty());
        fs::create_directory(drive_ / "sub");
        winsize size = {25, 80, 0, 0};
        ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
        ASSERT_EQ(tcgetattr(slave_, &before_), 0);
        std::string drives = "C=" + drive_.string();
        child_ = fork();
        ASSERT_GE(child_, 0);
        if (child_ == 0) {
            close(master_);
            login_tty(slave_);
            setenv("TORV_DRIVES", drives.c_str(), 1);
            setenv("TERM", "xterm-256color", 1);
            if (chdir(drive_.c_str()) != 0) _exit(126);
            execl(TORV_EXE_PATH, "TORV.EXE", static_cast<char*>(nullptr));
            _exit(127);
        }
    }

    void TearDown() override {
        if (child_ > 0 && !reaped_) {
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
        if (slave_ >= 0) close(slave_);
        if (!drive_.empty()) fs::remove_all(drive_);
    }

    // Reads what TORV writes until the output holds text after from, or
    // the time runs out.
    bool read_until(std::string_view text, std::size_t from = 0, int seconds = 20) {
        auto deadline = steady_clock::now() + std::chrono::seconds(seconds);
        while (output_.find(text, from) == std::string::npos) {
            if (steady_clock::now() > deadline) return false;
            read_some(100);
        }
        return true;
    }

    void read_some(int timeout_ms) {
        pollfd fd = {master_, POLLIN, 0};
        if (poll(&fd, 1, timeout_ms) <= 0) return;
        char buffer[65536];
        ssize_t n = read(master_, buffer, sizeof buffer);
        if (n > 0) output_.append(buffer, static_cast<std::size_t>(n));
    }

    // Waits for TORV to end, reading its output meanwhile; the wait status.
    int wait_for_end(int seconds = 20) {
        auto deadline = steady_clock::now() + std::chrono::seconds(seconds);
        int status = 0;
        while (waitpid(child_, &status, WNOHANG) == 0) {
            if (steady_clock::now() > deadline) return -1;
            read_some(50);
        }
        reaped_ = true;
        read_some(50);
        return status;
    }

    void send(std::string_view keys) {
        ASSERT_EQ(write(master_, keys.data(), keys.size()), ssize_t(keys.size()));
    }

    void resize(unsigned short columns, unsigned short rows) {
        winsize size = {rows, columns, 0, 0};
        ioctl(master_, TIOCSWINSZ, &size);
        kill(child_, SIGWINCH);
    }

    void expect_modes_as_before() {
        termios after;
        ASSERT_EQ(tcgetattr(slave_, &after), 0);
        EXPECT_EQ(after.c_iflag, before_.c_iflag);
        EXPECT_EQ(after.c_oflag, before_.c_oflag);
        EXPECT_EQ(after.c_lflag, before_.c_lflag);
        EXPECT_EQ(after.c_cflag, before_.c_cflag);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(after.c_cc), sizeof after.c_cc),
                  std::string(reinterpret_cast<char*>(before_.c_cc), sizeof before_.c_cc));
    }

    fs::path drive_;
    int master_ = -1, slave_ = -1;
    pid_t child_ = -1;
    bool reaped_ = false;
    termios before_ = {};
    std::string output_;
};

TEST_F(torv_in_a_pty, q_quits_with_exit_code_1_and_the_terminal_restored) {
    ASSERT_TRUE(read_until(take_alternate_screen)) << output_;
    std::size_t taken = output_.find(take_alternate_screen);
    ASSERT_TRUE(read_until("SUB", taken)) << "the panel is drawn";
    termios raw;
    ASSERT_EQ(tcgetattr(slave_, &raw), 0);
    EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG), 0u) << "raw while TORV runs";

    send("q");
    int status = wait_for_end();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(output_.find(leave_alternate_screen, taken), std::string::npos);
    expect_modes_as_before();
}

TEST_F(torv_in_a_pty, a_fatal_signal_gives_the_terminal_back_first) {
    ASSERT_TRUE(read_until(take_alternate_screen)) << output_;
    std::size_t taken = output_.find(take_alternate_screen);
    ASSERT_TRUE(read_until("SUB", taken));
    kill(child_, SIGTERM);
    int status = wait_for_end();
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_NE(output_.find(leave_alternate_screen, taken), std::string::npos);
    expect_modes_as_before();
}

TEST_F(torv_in_a_pty, a_terminal_too_small_shows_a_notice_until_it_is_large_enough) {
    ASSERT_TRUE(read_until(take_alternate_screen)) << output_;
    ASSERT_TRUE(read_until("SUB"));
    std::size_t before_resize = output_.size();
    resize(60, 20);
    ASSERT_TRUE(read_until("TORV needs a terminal of at least 80 x 25", before_resize))
        << output_.substr(before_resize);
    std::size_t small = output_.size();
    resize(90, 30);
    ASSERT_TRUE(read_until("SUB", small)) << "the panel is drawn again";
    send("q");
    int status = wait_for_end();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

}  // namespace

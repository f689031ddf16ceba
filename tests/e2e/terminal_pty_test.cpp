// The built TORV.EXE in a pseudo-terminal: it takes the alternate screen,
// answers a resize, and gives the terminal back exactly as it found it,
// whether it quits or is killed.
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "pty_session.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view take_alternate_screen = "\x1b[?1049h";
constexpr std::string_view leave_alternate_screen = "\x1b[?1049l";

class torv_in_a_pty : public testing::Test {
protected:
    void SetUp() override {
        if (access(TORV_EXE_PATH, X_OK) != 0) GTEST_SKIP() << "TORV.EXE is not built";
        drive_ = fs::temp_directory_path() / ("torv-pty-" + std::to_string(getpid()) + "-" +
                                              testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(drive_);
        fs::create_directories(drive_ / "sub");
    }

    void TearDown() override {
        if (!drive_.empty()) fs::remove_all(drive_);
    }

    // TORV.EXE started with TERM as given (empty: unset).
    void start(const std::string& term = "xterm-256color") {
        ASSERT_TRUE(pty_.start_program(TORV_EXE_PATH, drive_.string(),
                                       {{"TORV_DRIVES", "C=" + drive_.string()}, {"TERM", term}}));
    }

    // Started, and the panel drawn; where the screen was taken.
    std::size_t start_and_see_the_panel() {
        start();
        EXPECT_TRUE(pty_.read_until(take_alternate_screen)) << pty_.output();
        std::size_t taken = pty_.output().find(take_alternate_screen);
        EXPECT_TRUE(pty_.read_until("SUB", taken)) << "the panel is drawn";
        return taken;
    }

    void expect_modes_as_before() { EXPECT_EQ(modes_differences(pty_.modes_at_start(), pty_.modes()), ""); }

    fs::path drive_;
    pty_session pty_{80, 25};
};

TEST_F(torv_in_a_pty, q_quits_with_exit_code_1_and_the_terminal_restored) {
    std::size_t taken = start_and_see_the_panel();
    termios raw = pty_.modes();
    EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG), 0u) << "raw while TORV runs";

    pty_.send("q");
    int status = pty_.wait_for_end();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(pty_.output().find(leave_alternate_screen, taken), std::string::npos);
    expect_modes_as_before();
}

TEST_F(torv_in_a_pty, a_fatal_signal_gives_the_terminal_back_first) {
    std::size_t taken = start_and_see_the_panel();
    kill(pty_.child(), SIGTERM);
    int status = pty_.wait_for_end();
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_NE(pty_.output().find(leave_alternate_screen, taken), std::string::npos);
    expect_modes_as_before();
}

TEST_F(torv_in_a_pty, a_terminal_too_small_shows_a_notice_until_it_is_large_enough) {
    start_and_see_the_panel();
    std::size_t before_resize = pty_.output().size();
    pty_.resize(60, 20);
    ASSERT_TRUE(pty_.read_until("TORV needs a terminal of at least 80 x 25", before_resize))
        << pty_.output().substr(before_resize);
    std::size_t small = pty_.output().size();
    pty_.resize(90, 30);
    ASSERT_TRUE(pty_.read_until("SUB", small)) << "the panel is drawn again";
    pty_.send("q");
    int status = pty_.wait_for_end();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

}  // namespace

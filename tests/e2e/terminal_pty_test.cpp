// The built TORV.EXE in a pseudo-terminal: it takes the alternate screen,
// answers a resize, gives the terminal back exactly as it found it whether it
// quits or a signal ends it, and no flood of keys, paste or stop turns into
// something the user did not type.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "pty_session.h"
#include "virtual_terminal.h"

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
        // A sanitizer's own report of a fault would end the process by
        // exit, not by the signal.
        const char* asan = std::getenv("ASAN_OPTIONS");
        std::string sanitizer = std::string(asan != nullptr ? asan : "") +
                                ":handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0";
        ASSERT_TRUE(pty_.start_program(
            TORV_EXE_PATH, drive_.string(),
            {{"TORV_DRIVES", "C=" + drive_.string()}, {"TERM", term}, {"ASAN_OPTIONS", sanitizer}}));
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

    void expect_screen_given_back() { EXPECT_EQ(screen_not_given_back(pty_.output()), ""); }

    bool still_running() { return waitpid(pty_.child(), nullptr, WNOHANG) == 0; }

    std::size_t count(std::string_view text, std::size_t from = 0) const {
        std::size_t n = 0;
        for (std::size_t at = pty_.output().find(text, from); at != std::string::npos;
             at = pty_.output().find(text, at + text.size()))
            ++n;
        return n;
    }

    // q still quits: nothing before it ended TORV.
    void expect_q_quits() {
        ASSERT_TRUE(still_running());
        pty_.send("q");
        // After a flood the q waits behind thousands of queued keys, each
        // a re-read of the directory; a loaded machine needs minutes.
        int status = pty_.wait_for_end(200);
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 1);
    }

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

TEST_F(torv_in_a_pty, a_terminal_too_small_shows_a_notice_and_drops_keys_until_it_is_large_enough) {
    start_and_see_the_panel();
    std::size_t before_resize = pty_.output().size();
    pty_.resize(60, 20);
    ASSERT_TRUE(pty_.read_until("TORV needs a terminal of at least 80 x 25", before_resize))
        << pty_.output().substr(before_resize);
    std::size_t small = pty_.output().size();
    pty_.send("q");
    ASSERT_TRUE(pty_.read_until("\a", small)) << "a key typed blind beeps";
    EXPECT_TRUE(still_running()) << "and does nothing";
    small = pty_.output().size();
    pty_.resize(90, 30);
    ASSERT_TRUE(pty_.read_until("SUB", small)) << "the panel is drawn again";
    expect_q_quits();
}

struct ending_signal {
    int number;
    const char* name;
};

std::vector<ending_signal> ending_signals() {
    std::vector<ending_signal> signals = {
        {SIGTERM, "TERM"},     {SIGHUP, "HUP"},       {SIGQUIT, "QUIT"},   {SIGINT, "INT"},
        {SIGSEGV, "SEGV"},     {SIGABRT, "ABRT"},     {SIGBUS, "BUS"},     {SIGFPE, "FPE"},
        {SIGILL, "ILL"},       {SIGUSR1, "USR1"},     {SIGUSR2, "USR2"},   {SIGALRM, "ALRM"},
        {SIGVTALRM, "VTALRM"}, {SIGPROF, "PROF"},     {SIGXCPU, "XCPU"},   {SIGXFSZ, "XFSZ"},
        {SIGSYS, "SYS"},       {SIGTRAP, "TRAP"},     {SIGPIPE, "PIPE"},   {SIGPWR, "PWR"},
        {SIGIO, "IO"},         {SIGSTKFLT, "STKFLT"}, {SIGRTMIN, "RTMIN"}, {SIGRTMAX, "RTMAX"},
    };
    return signals;
}

class torv_ended_by_a_signal : public torv_in_a_pty, public testing::WithParamInterface<ending_signal> {};

TEST_P(torv_ended_by_a_signal, gives_the_terminal_back_and_ends_as_the_signal_would) {
    // No core files from the signals that dump one.
    rlimit no_core = {0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    start_and_see_the_panel();
    kill(pty_.child(), GetParam().number);
    int status = pty_.wait_for_end();
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), GetParam().number);
    expect_screen_given_back();
    expect_modes_as_before();
}

INSTANTIATE_TEST_SUITE_P(each, torv_ended_by_a_signal, testing::ValuesIn(ending_signals()),
                         [](const testing::TestParamInfo<ending_signal>& info) { return info.param.name; });

TEST_F(torv_in_a_pty, stops_and_continues_leave_the_keyboard_modes_pushed_once_for_each_pop) {
    start_and_see_the_panel();
    for (int round = 0; round < 3; ++round) {
        // A stop the program cannot see, and one it gives the screen back
        // for (its process group has no shell to stop it, so it goes on at
        // once).
        kill(pty_.child(), SIGSTOP);
        int status = 0;
        ASSERT_EQ(waitpid(pty_.child(), &status, WUNTRACED), pty_.child());
        ASSERT_TRUE(WIFSTOPPED(status));
        std::size_t before = pty_.output().size();
        kill(pty_.child(), SIGCONT);
        ASSERT_TRUE(pty_.read_until("SUB", before)) << "drawn again";
        before = pty_.output().size();
        kill(pty_.child(), SIGTSTP);
        ASSERT_TRUE(pty_.read_until("SUB", before)) << "taken and drawn again";
    }
    expect_q_quits();
    EXPECT_EQ(count("\x1b[>27u"), 4u) << "pushed at the start and after each stop it saw";
    EXPECT_EQ(count("\x1b[<u"), 4u);
    expect_screen_given_back();
    expect_modes_as_before();
}

TEST_F(torv_in_a_pty, a_flood_of_keys_never_turns_into_esc) {
    start_and_see_the_panel();
    // 100,000 keys: F6 as xterm sends it, then as kitty reports a held key
    // repeating.
    std::string flood;
    for (int i = 0; i < 50'000; ++i)
        flood += "\x1b[17~";
    for (int i = 0; i < 50'000; ++i)
        flood += "\x1b[17;1:2~";
    pty_.send(flood);
    // Until the flood is worked off: the clock row changes once a second,
    // so only a quiet spell shorter than that can ever be seen.
    pty_.read_until_quiet(400);
    expect_q_quits();
}

TEST_F(torv_in_a_pty, a_paste_in_the_panel_runs_nothing_and_beeps_once) {
    std::size_t taken = start_and_see_the_panel();
    pty_.read_until_quiet(300);
    std::size_t before = pty_.output().size();
    // Letters that are commands (q quits), in a paste of 10 MB.
    std::string paste = "\x1b[200~q";
    paste += std::string(10'000'000, 'y');
    paste += "\x1b[201~";
    pty_.send(paste);
    ASSERT_TRUE(pty_.read_until("\a", before));
    pty_.read_until_quiet(300);
    EXPECT_EQ(count("\a", before), 1u);
    EXPECT_TRUE(still_running());
    EXPECT_NE(pty_.output().find("\x1b[?2004h", taken), std::string::npos) << "pastes come bracketed";
    expect_q_quits();
}

TEST_F(torv_in_a_pty, a_paste_in_a_prompt_lands_in_the_prompt) {
#ifdef TORV_HAVE_VTERM
    start_and_see_the_panel();
    pty_.send("H");
    ASSERT_TRUE(pty_.read_until("[Dos Command]"));
    pty_.read_until_quiet(300);
    std::size_t before = pty_.output().size();
    pty_.send("\x1b[200~echo pasted\r\x1b[201~");
    pty_.read_until_quiet(500);
    virtual_terminal vt(80, 25);
    vt.feed(pty_.output());
    bool shown = false;
    for (int row = 0; row < 25; ++row)
        shown = shown || vt.row_text(row).find("[Dos Command] > echo pasted") != std::string::npos;
    EXPECT_TRUE(shown) << "the prompt holds the pasted text";
    EXPECT_EQ(count("\a", before), 1u) << "one beep for the line break the paste lost";
    EXPECT_TRUE(still_running()) << "the line break ran nothing";
    pty_.send("\x1b");  // the prompt is left without running anything
    pty_.read_until_quiet(300);
    expect_q_quits();
#else
    GTEST_SKIP() << "libvterm is not installed";
#endif
}

class torv_on_a_terminal_type : public torv_in_a_pty, public testing::WithParamInterface<const char*> {};

TEST_P(torv_on_a_terminal_type, that_cannot_show_it_is_refused_with_exit_code_2) {
    start(GetParam());
    int status = pty_.wait_for_end();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_NE(pty_.output().find("TERM"), std::string::npos) << pty_.output();
    EXPECT_EQ(pty_.output().find("\x1b"), std::string::npos) << "no escape sequence written";
    expect_modes_as_before();
}

INSTANTIATE_TEST_SUITE_P(each, torv_on_a_terminal_type, testing::Values("dumb", ""),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param[0] != '\0' ? info.param : "unset");
                         });

}  // namespace

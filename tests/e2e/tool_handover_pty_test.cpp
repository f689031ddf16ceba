// The built TORV.EXE in a pseudo-terminal that speaks the kitty keyboard
// protocol: V hands the terminal to the viewer in the user's modes, and
// takes it back in its own afterwards, whatever the viewer left behind.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/host/terminal/terminal_device.h"
#include "pty_session.h"

namespace {

namespace fs = std::filesystem;
namespace device = host::terminal::device;

// Keys as a terminal with the kitty flags TORV pushes sends them.
constexpr std::string_view kitty_answer = "\x1b[?27u\x1b[?62;22c";
constexpr std::string_view kitty_down = "\x1b[1;1:1B";
constexpr std::string_view kitty_v = "\x1b[118;;118u";
constexpr std::string_view kitty_q = "\x1b[113;;113u";

class tool_handover : public testing::Test {
protected:
    void SetUp() override {
        if (access(TORV_EXE_PATH, X_OK) != 0) GTEST_SKIP() << "TORV.EXE is not built";
        std::string pattern = (fs::temp_directory_path() / "torv-tool-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        fs::create_directories(root_ / "c" / "docs");
        fs::create_directories(root_ / "bin");
        std::ofstream(root_ / "c" / "docs" / "NOTE.TXT") << "note";
    }
    void TearDown() override {
        if (!root_.empty()) fs::remove_all(root_);
    }

    // The viewer tells which file it got, waits until the test has looked
    // at the terminal, then leaves it in a mess: raw, no echo, its own
    // alternate screen, kitty flags pushed, mouse reports on, no cursor.
    void install_messy_viewer() {
        fs::path viewer = root_ / "bin" / "lumo";
        std::ofstream(viewer) << "#!/bin/sh\n"
                                 "printf '%s' \"$1\" >\"$E2E_DIR/viewed\"\n"
                                 "while [ ! -e \"$E2E_DIR/looked\" ]; do sleep 0.02; done\n"
                                 "stty raw -echo\n"
                                 "printf '\\033[?1049h\\033[>1u\\033[?1000h\\033[?25l'\n";
        chmod(viewer.c_str(), 0755);
    }

    bool wait_for_file(const fs::path& file) {
        for (int i = 0; i < 500 && !fs::exists(file); ++i) {
            session_.read_some(10);
        }
        return fs::exists(file);
    }

    fs::path root_;
    pty_session session_{80, 25};
};

TEST_F(tool_handover, the_viewer_gets_the_users_terminal_and_torv_takes_its_own_back) {
    install_messy_viewer();
    ASSERT_TRUE(session_.start_program(TORV_EXE_PATH, (root_ / "c" / "docs").string(),
                                       {{"TORV_DRIVES", "C=" + (root_ / "c").string()},
                                        {"TERM", "xterm-kitty"},
                                        {"PATH", (root_ / "bin").string() + ":/usr/bin:/bin"},
                                        {"E2E_DIR", root_.string()},
                                        {"PAGER", ""},
                                        {"COMSPEC", ""}}));
    ASSERT_TRUE(session_.read_until(device::ask_keyboard)) << session_.output();
    session_.send(kitty_answer);
    ASSERT_TRUE(session_.read_until("NOTE")) << "the panel is drawn";
    session_.send(kitty_down);
    session_.read_until_quiet(300);
    termios torv_modes = session_.modes();
    EXPECT_EQ(torv_modes.c_lflag & (ICANON | ECHO), 0u) << "raw while TORV runs";

    std::size_t before_tool = session_.output().size();
    session_.send(kitty_v);
    ASSERT_TRUE(wait_for_file(root_ / "viewed")) << session_.output().substr(before_tool);
    std::ifstream viewed(root_ / "viewed");
    std::string received((std::istreambuf_iterator<char>(viewed)), std::istreambuf_iterator<char>());
    EXPECT_EQ(received, "NOTE.TXT");
    // The viewer has the user's terminal: modes, normal screen, keyboard
    // flags popped, cursor shown.
    EXPECT_EQ(modes_differences(session_.modes_at_start(), session_.modes()), "");
    std::string handed_back = session_.output().substr(before_tool);
    EXPECT_NE(handed_back.find(device::give_back_screen), std::string::npos);
    for (std::string_view mode : {"\x1b[?1049l", "\x1b[<u", "\x1b[?25h"})
        EXPECT_NE(handed_back.find(mode), std::string::npos) << mode.substr(1);

    std::size_t after_tool = session_.output().size();
    std::ofstream(root_ / "looked") << "";
    ASSERT_TRUE(session_.read_until(device::take_screen, after_tool)) << session_.output().substr(after_tool);
    ASSERT_TRUE(session_.read_until("NOTE", after_tool)) << "the panel is drawn again";
    session_.read_until_quiet(300);
    EXPECT_EQ(modes_differences(torv_modes, session_.modes()), "") << "TORV's own modes again";
    std::string after = session_.output().substr(after_tool);
    EXPECT_NE(after.find("\x1b[?1000l"), std::string::npos) << "the viewer's mouse reports are off";
    std::string taken = after.substr(after.find(device::take_screen));
    EXPECT_EQ(taken.find("\x1b[?25h"), std::string::npos) << "no cursor over the panel";

    // Keys still arrive in the kitty form: q quits, and the user's terminal
    // is as it was at the start.
    session_.send(kitty_q);
    int status = session_.wait_for_end();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(modes_differences(session_.modes_at_start(), session_.modes()), "");
}

}  // namespace

// The built TORV.EXE in a tmux pane: the pane goes to the alternate screen,
// q ends TORV with exit code 1, and the pane is back on its normal screen;
// a program TORV runs gets the normal screen and gives the panel back.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "read_file.h"
#include "temp_directory.h"
#include "terminal_driver.h"

namespace {

namespace fs = std::filesystem;

class torv_in_tmux : public testing::Test {
protected:
    void SetUp() override {
        if (access(TORV_EXE_PATH, X_OK) != 0) GTEST_SKIP() << "TORV.EXE is not built";
        driver_ = make_tmux_driver();
        if (std::string why = driver_->missing(); !why.empty()) GTEST_SKIP() << why;
        drive_ = make_temp_directory("torv-tmux");
        ASSERT_FALSE(drive_.empty());
        fs::create_directories(drive_ / "sub");
        fs::create_directories(drive_ / "bin");
    }

    void TearDown() override {
        driver_.reset();
        if (!drive_.empty()) fs::remove_all(drive_);
    }

    // TORV in directory (below the drive), with only drive_/bin and the
    // system's utilities on the search path. The scripts in bin talk to
    // the test through files there, so that the time of the panel's ".."
    // stays.
    bool start_in(const std::string& directory) {
        terminal_launch launch;
        launch.directory = (drive_ / directory).string();
        launch.environment = {{"E2E_DIR", (drive_ / "bin").string()},
                              {"PATH", (drive_ / "bin").string() + ":/usr/bin:/bin"},
                              {"TORV_DRIVES", "C=" + drive_.string()}};
        return driver_->start(launch) && driver_->wait_for_pane("#{alternate_on}", "1");
    }

    // The pane below its title row, whose clock moves on, and below the
    // drive's free and used bytes, which move with whatever else writes to
    // the disk.
    std::string panel() {
        std::string text = driver_->screen();
        std::size_t title_end = text.find('\n');
        std::size_t figures_end = title_end == std::string::npos ? title_end : text.find('\n', title_end + 1);
        return figures_end == std::string::npos ? std::string() : text.substr(figures_end + 1);
    }

    // TORV in sub with the bar moved onto its first file, name; the panel as
    // it then stands.
    std::string start_on_first_file(const std::string& name) {
        if (!start_in("sub") || !driver_->wait_for(name)) return "";
        driver_->key(pc_key::down);
        if (!wait_until([&] { return driver_->file_line().rfind(name, 0) == 0; })) return "";
        driver_->settle();
        return panel();
    }

    // Waits until the panel reads as before, or the time is up; what it reads.
    std::string panel_back(const std::string& before) {
        std::string after;
        (void)wait_until([&] { return (after = panel()) == before; }, 10);
        return after;
    }

    fs::path drive_;
    std::unique_ptr<tmux_pane_driver> driver_;
};

TEST_F(torv_in_tmux, q_quits_with_exit_code_1_and_the_pane_leaves_the_alternate_screen) {
    ASSERT_TRUE(start_in("")) << driver_->screen();
    ASSERT_TRUE(driver_->wait_for("SUB")) << driver_->screen();
    driver_->type("q");
    EXPECT_EQ(driver_->exit_code(10), 1) << driver_->screen();
    EXPECT_EQ(driver_->pane("#{alternate_on}"), "0");
}

// V hands the file to the viewer on the pane's normal screen, with the
// cursor shown; when the viewer ends, the panel is back as it was.
TEST_F(torv_in_tmux, the_viewer_gets_the_normal_screen_and_the_panel_comes_back_intact) {
    std::ofstream(drive_ / "sub" / "NOTE.TXT") << "note";
    fs::path viewer = drive_ / "bin" / "lumo";
    std::ofstream(viewer) << "#!/bin/sh\nprintf '%s in %s' \"$1\" \"$(pwd -P)\" >\"$E2E_DIR/viewed.part\"\n"
                             "mv \"$E2E_DIR/viewed.part\" \"$E2E_DIR/viewed\"\n"
                             "while [ ! -e \"$E2E_DIR/release\" ]; do sleep 0.05; done\n";
    fs::permissions(viewer, fs::perms::owner_all);
    std::string before = start_on_first_file("NOTE");
    ASSERT_NE(before.find("NOTE"), std::string::npos) << before;

    driver_->type("v");
    // The viewer writes its report whole before it names it.
    fs::path viewed = drive_ / "bin" / "viewed";
    ASSERT_TRUE(wait_for_file(viewed)) << panel();
    EXPECT_EQ(read_file(viewed.string()), "NOTE.TXT in " + fs::canonical(drive_ / "sub").string());
    EXPECT_EQ(driver_->pane("#{alternate_on}"), "0") << "the viewer has the normal screen";
    EXPECT_EQ(driver_->pane("#{cursor_flag}"), "1") << "and a cursor";

    std::ofstream(drive_ / "bin" / "release") << "";
    ASSERT_TRUE(driver_->wait_for_pane("#{alternate_on}", "1"));
    EXPECT_EQ(panel_back(before), before);
    EXPECT_EQ(driver_->pane("#{cursor_flag}"), "0") << "the panel hides the cursor again";
}

// The archive listing's program is not there: the panel comes back intact,
// and the shell's message stays on the normal screen.
TEST_F(torv_in_tmux, a_program_not_found_leaves_its_message_and_the_panel_intact) {
    std::ofstream(drive_ / "sub" / "ARCHIVE.LZH") << "lzh";
    std::string before = start_on_first_file("ARCHIVE");
    ASSERT_NE(before.find("ARCHIVE"), std::string::npos) << before;
    driver_->key(pc_key::enter);
    std::string normal;
    EXPECT_TRUE(wait_until([&] {
        return (normal = driver_->normal_screen()).find("not found") != std::string::npos;
    })) << normal;
    EXPECT_NE(normal.find("LUMO"), std::string::npos) << normal;
    ASSERT_TRUE(driver_->wait_for_pane("#{alternate_on}", "1"));
    // The panel is back as it was, but for the note on the message row.
    std::string after;
    EXPECT_TRUE(wait_until([&] { return (after = panel()).find("Cannot run LUMO -L") != std::string::npos; }))
        << after;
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
    std::string before = start_on_first_file("NOTE");
    ASSERT_NE(before.find("NOTE"), std::string::npos) << before;
    driver_->type("h");
    ASSERT_TRUE(driver_->answer("[Dos Command] >", "echo said-$((6*7))")) << driver_->screen();
    ASSERT_TRUE(driver_->wait_for_pane("#{alternate_on}", "0")) << panel();
    ASSERT_TRUE(driver_->wait_for("Hit any Key !")) << driver_->screen();
    EXPECT_TRUE(driver_->shows("said-42")) << driver_->screen();
    // Waiting for a key is shown only by nothing happening: the pause
    // stands through a quiet spell.
    driver_->settle(300);
    EXPECT_EQ(driver_->pane("#{alternate_on}"), "0") << "still waiting for the key";
    driver_->type("x");
    ASSERT_TRUE(driver_->wait_for_pane("#{alternate_on}", "1"));
    EXPECT_EQ(panel_back(before), before);
}

}  // namespace

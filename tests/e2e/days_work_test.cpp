// A day's work with the built TORV.EXE, in tmux (legacy keys) and in a
// terminal speaking the kitty keyboard protocol, over drives that hold long
// Linux names and Shift-JIS names: sort, walk into a directory and back,
// mark, copy into a directory where a file of the same name waits, copy a
// tree, look at the result on the other drive, and quit. Each step is checked on the screen and on disk, and
// nothing outside the drives, nor any source file, changes.
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "read_file.h"
#include "temp_directory.h"
#include "terminal_driver.h"
#include "tree_snapshot.h"

namespace {

namespace fs = std::filesystem;

// The sanitizer build the tests are built with, or the release: linked
// whole, it is the program users run, and it brings its own C library
// (code page conversion included), so it takes a day of its own.
struct day {
    const char* terminal;
    int columns;
    int rows;
    bool release = false;
};

void PrintTo(const day& d, std::ostream* out) {
    *out << d.terminal << " " << d.columns << " x " << d.rows << (d.release ? " release" : "");
}

std::string day_name(const testing::TestParamInfo<day>& info) {
    return std::string(info.param.terminal) + "_" + std::to_string(info.param.columns) + "x" +
           std::to_string(info.param.rows) + (info.param.release ? "_release" : "");
}

// The Shift-JIS names: valid 8.3 names on code page 932, UTF-8 on the host.
const std::string sheet = "\xe8\xa1\xa8\xe8\xa8\x88\xe7\xae\x97";  // three kanji
const std::string long_report = "Quarterly Report 2026.pdf";
const std::string long_notes = "notes from the meeting.txt";

class days_work : public testing::TestWithParam<day> {
protected:
    void SetUp() override {
        program_ = TORV_EXE_PATH;
        if (GetParam().release) {
            const char* release = std::getenv("TORV_RELEASE_EXE");
            if (release == nullptr)
                GTEST_SKIP() << "no release build named (./run-tests names it in TORV_RELEASE_EXE)";
            program_ = release;
        }
        if (access(program_.c_str(), X_OK) != 0) GTEST_SKIP() << program_ << " is not built";
        driver_ = std::string(GetParam().terminal) == "tmux" ? make_tmux_driver() : make_kitty_driver();
        if (!driver_->missing().empty()) GTEST_SKIP() << driver_->missing();
        root_ = make_temp_directory("torv-day");
        ASSERT_FALSE(root_.empty());
        write("c/desk/alpha.txt", "a\n");
        write("c/desk/beta.txt", "b\n");
        write("c/desk/" + long_report, "q\n");
        write("c/desk/" + sheet + ".xls", "k\n");
        write("c/desk/" + long_notes, "n\n");
        write("c/desk/proj/src/main.c", "int main(void) { return 0; }\n");
        write("c/desk/proj/readme", "r\n");
        write("d/out/beta.txt", "old\n");
        write("outside/keep.txt", "beside the drives");
    }
    void TearDown() override {
        driver_.reset();
        if (!root_.empty()) fs::remove_all(root_);
    }

    void write(const std::string& relative, const std::string& content) {
        const fs::path file = root_ / relative;
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << content;
    }
    std::string at(const std::string& relative) const { return (root_ / relative).string(); }

    bool start() {
        terminal_launch launch;
        launch.columns = GetParam().columns;
        launch.rows = GetParam().rows;
        launch.directory = at("c/desk");
        launch.program = program_;
        launch.environment = {
            {"TORV_DRIVES", "C=" + at("c") + ";D=" + at("d")}, {"TORV_CODEPAGE", "932"}, {"HOME", at("c")}};
        for (const auto& variable : extra_environment_)
            launch.environment.push_back(variable);
        if (std::string(driver_->name()) == "kitty") launch.environment.push_back({"TERM", "xterm-256color"});
        return driver_->start(launch) && driver_->wait_for("Path = C:\\DESK");
    }

    int row_of(const std::string& text) {
        auto rows = driver_->rows();
        for (std::size_t r = 0; r < rows.size(); ++r)
            if (rows[r].find(text) != std::string::npos && rows[r].find("File:  ") == std::string::npos)
                return static_cast<int>(r);
        return -1;
    }
    std::string file_line() { return driver_->file_line(); }
    bool bar_onto(const std::string& name) { return driver_->bar_onto(name); }
    // Once the command's closing pause is over (it empties the type-ahead),
    // the key, and the screen shows text.
    bool after_the_pause(pc_key k, const std::string& text) {
        driver_->settle(800);
        driver_->key(k);
        return driver_->wait_for(text);
    }
    bool file_comes(const std::string& relative) { return wait_for_file(root_ / relative); }
    bool answer(const std::string& shown, const std::string& typed = "") {
        return driver_->answer(shown, typed);
    }
    // The bar onto name, then Enter into it: the screen shows path.
    bool enter_onto(const std::string& name, const std::string& path) {
        if (!bar_onto(name)) return false;
        driver_->key(pc_key::enter);
        return driver_->wait_for("Path = " + path);
    }
    // The bar onto name, then key marks it: the count goes to marked.
    bool mark_with(pc_key k, const std::string& name, int marked) {
        if (!bar_onto(name)) return false;
        driver_->key(k);
        return driver_->wait_for("Marked Files:    " + std::to_string(marked));
    }
    void copy_to(const std::string& destination, const std::string& question) {
        driver_->type("c");
        ASSERT_TRUE(answer("Input Drive, Path >", destination)) << driver_->screen();
        ASSERT_TRUE(answer(question)) << driver_->screen();
    }

    std::unique_ptr<terminal_driver> driver_;
    std::string program_;
    fs::path root_;
    std::vector<std::pair<std::string, std::string>> extra_environment_;
};

TEST_P(days_work, sort_walk_mark_copy_with_a_conflict_copy_a_tree_and_quit) {
    const tree_snapshot outside = snapshot_of(at("outside"));
    const tree_snapshot sources = snapshot_of(at("c"));
    ASSERT_TRUE(start()) << driver_->screen();
    EXPECT_TRUE(driver_->wait_for("QUARTE~1.PDF")) << "a long name under its alias\n" << driver_->screen();
    EXPECT_TRUE(driver_->shows(sheet)) << "a Shift-JIS name as itself\n" << driver_->screen();

    // Shift alone shows the second row of labels, where the terminal can
    // tell; letting go brings the first back.
    const std::string labels = driver_->rows().back();
    if (driver_->shift_alone(true)) {
        driver_->settle();
        EXPECT_NE(driver_->rows().back(), labels) << driver_->screen();
        driver_->shift_alone(false);
        driver_->settle();
        EXPECT_EQ(driver_->rows().back(), labels) << driver_->screen();
    }

    // Sort by name: the files in order, the directory after them.
    driver_->type("s");
    ASSERT_TRUE(answer("Sort by File Name")) << driver_->screen();
    ASSERT_TRUE(driver_->wait_for("Path = C:\\DESK")) << driver_->screen();
    driver_->settle();
    EXPECT_LT(row_of("ALPHA   .TXT"), row_of("BETA    .TXT")) << driver_->screen();
    EXPECT_LT(row_of("BETA    .TXT"), row_of("NOTESF~1.TXT")) << driver_->screen();
    EXPECT_LT(row_of("NOTESF~1.TXT"), row_of("QUARTE~1.PDF")) << driver_->screen();
    EXPECT_LT(row_of(sheet), row_of("PROJ")) << driver_->screen();

    // Into PROJ and back up: the bar comes back onto PROJ.
    ASSERT_TRUE(enter_onto("PROJ", "C:\\DESK\\PROJ")) << driver_->screen();
    EXPECT_TRUE(driver_->wait_for("SRC")) << driver_->screen();
    ASSERT_TRUE(enter_onto("..", "C:\\DESK ")) << driver_->screen();
    driver_->settle();
    EXPECT_EQ(file_line().rfind("PROJ", 0), 0u) << driver_->screen();

    // Mark five files, the long and Shift-JIS names among them.
    ASSERT_TRUE(bar_onto("ALPHA")) << driver_->screen();
    // Each mark empties the type-ahead: one Space at a time, as a user
    // watching the count types them.
    for (int i = 1; i <= 5; ++i) {
        driver_->key(pc_key::space);
        ASSERT_TRUE(driver_->wait_for("Marked Files:    " + std::to_string(i))) << driver_->screen();
    }

    // Copy them to D:\OUT, where BETA.TXT is in the way: overwrite it.
    copy_to("D:\\OUT", "[Copy]  to D:\\OUT  OK (y/n) ? Y");
    ASSERT_TRUE(driver_->wait_for("File with Same Name Exists")) << driver_->screen();
    driver_->settle();
    EXPECT_TRUE(driver_->shows("BETA.TXT")) << driver_->screen();
    driver_->key(pc_key::down);
    driver_->key(pc_key::down);
    ASSERT_TRUE(driver_->wait_for("Overwrite Copy")) << driver_->screen();
    driver_->settle();
    driver_->key(pc_key::enter);
    ASSERT_TRUE(file_comes("d/out/" + sheet + ".xls")) << driver_->screen();
    driver_->settle();
    EXPECT_FALSE(driver_->shows("Same Name")) << driver_->screen();
    EXPECT_TRUE(driver_->shows("Marked Files:    5")) << "a copy to another drive keeps the marks\n"
                                                      << driver_->screen();
    EXPECT_EQ(read_file(at("d/out/alpha.txt")), "a\n");
    EXPECT_EQ(read_file(at("d/out/beta.txt")), "b\n") << "replaced, as asked";
    EXPECT_EQ(read_file(at("d/out/" + long_report)), "q\n") << "the long name kept";
    EXPECT_EQ(read_file(at("d/out/" + long_notes)), "n\n");
    EXPECT_EQ(read_file(at("d/out/" + sheet + ".xls")), "k\n");

    // Home takes the marks away.
    ASSERT_TRUE(after_the_pause(pc_key::home, "Marked Files:    0")) << driver_->screen();

    // The tree below PROJ into D:\PROJ.
    ASSERT_TRUE(bar_onto("PROJ")) << driver_->screen();
    copy_to("D:\\PROJ", "[Dircopy]  to D:\\PROJ  OK (y/n) ? Y");
    ASSERT_TRUE(file_comes("d/proj/src/main.c")) << driver_->screen();
    ASSERT_TRUE(file_comes("d/proj/readme")) << driver_->screen();
    driver_->settle();
    EXPECT_EQ(read_file(at("d/proj/src/main.c")), "int main(void) { return 0; }\n");
    EXPECT_FALSE(driver_->shows("Hit any Key")) << driver_->screen();

    // Over to D: and into OUT: the copies under their names.
    ASSERT_TRUE(enter_onto("D:", "D:\\")) << driver_->screen();
    ASSERT_TRUE(enter_onto("OUT", "D:\\OUT")) << driver_->screen();
    EXPECT_TRUE(driver_->wait_for("QUARTE~1.PDF")) << driver_->screen();
    EXPECT_TRUE(driver_->shows(sheet)) << driver_->screen();

    driver_->key(pc_key::esc);
    EXPECT_EQ(driver_->exit_code(30), 1);
    EXPECT_EQ(driver_->left_changed(), "");
    EXPECT_EQ(snapshot_differences(outside, snapshot_of(at("outside"))), "");
    EXPECT_EQ(snapshot_differences(sources, snapshot_of(at("c"))), "") << "the sources are as they were";
}

TEST_P(days_work, make_a_directory_rename_join_split_delete_view_run_a_command_and_change_a_setting) {
    const tree_snapshot outside = snapshot_of(at("outside"));
    // The viewer's copy is renamed into place whole, so the test never reads
    // a file that the viewer is still writing.
    write("tools/pager",
          "#!/bin/sh\ncp \"$1\" \"$HOME/viewed.part\" && mv \"$HOME/viewed.part\" \"$HOME/viewed\"\n");
    fs::permissions(root_ / "tools/pager", fs::perms::owner_all);
    extra_environment_ = {{"PAGER", at("tools/pager")}, {"HOME", at("home")}};
    fs::create_directories(root_ / "home");
    ASSERT_TRUE(start()) << driver_->screen();
    driver_->type("s");
    ASSERT_TRUE(answer("Sort by File Name")) << driver_->screen();
    driver_->settle();

    // A directory for the pieces.
    driver_->type("m");
    ASSERT_TRUE(answer("[Make Dir] Input Directory Name >", "PIECES")) << driver_->screen();
    ASSERT_TRUE(answer("OK (y/n) ? ")) << driver_->screen();
    ASSERT_TRUE(file_comes("c/desk/pieces")) << driver_->screen();
    ASSERT_TRUE(driver_->wait_for("PIECES")) << driver_->screen();

    // ALPHA.TXT becomes FIRST.TXT.
    ASSERT_TRUE(bar_onto("ALPHA")) << driver_->screen();
    driver_->type("r");
    ASSERT_TRUE(answer("Input new name >", "FIRST.TXT")) << driver_->screen();
    ASSERT_TRUE(answer("to FIRST.TXT  OK (y/n) ? Y")) << driver_->screen();
    ASSERT_TRUE(file_comes("c/desk/first.txt")) << driver_->screen();
    EXPECT_FALSE(fs::exists(root_ / "c/desk/alpha.txt"));
    ASSERT_TRUE(driver_->wait_for("FIRST   .TXT")) << driver_->screen();

    // BETA.TXT and FIRST.TXT joined as text, in the order they were marked;
    // the parts are kept.
    ASSERT_TRUE(mark_with(pc_key::tab, "BETA", 1)) << driver_->screen();
    ASSERT_TRUE(mark_with(pc_key::tab, "FIRST", 2)) << driver_->screen();
    driver_->settle();
    driver_->key(pc_key::f1);
    ASSERT_TRUE(answer("Input File Name >", "ALL.TXT")) << driver_->screen();
    ASSERT_TRUE(answer("ALL.TXT  OK (y/n) ? Y")) << driver_->screen();
    ASSERT_TRUE(answer("[Delete] Marked Files   OK (y/n) ? N")) << driver_->screen();
    ASSERT_TRUE(file_comes("c/desk/all.txt")) << driver_->screen();
    driver_->settle();
    EXPECT_EQ(read_file(at("c/desk/all.txt")).substr(0, 4), "b\na\n");
    EXPECT_EQ(read_file(at("c/desk/first.txt")), "a\n") << "the parts are kept";
    ASSERT_TRUE(driver_->wait_for("Marked Files:    0")) << "the list read again, unmarked\n"
                                                         << driver_->screen();
    driver_->settle(800);

    // BETA.TXT split by size into PIECES: one piece, as the file is small.
    ASSERT_TRUE(bar_onto("BETA")) << driver_->screen();
    driver_->key(pc_key::f4);
    ASSERT_TRUE(answer("To Drive, Path >", "PIECES")) << driver_->screen();
    ASSERT_TRUE(answer("[Make split file]")) << driver_->screen();
    ASSERT_TRUE(answer("Input desired Number")) << driver_->screen();
    ASSERT_TRUE(file_comes("c/desk/pieces/beta.000")) << driver_->screen();
    driver_->settle();
    EXPECT_EQ(read_file(at("c/desk/pieces/beta.000")), "b\n");

    // FIRST.TXT deleted.
    ASSERT_TRUE(bar_onto("FIRST")) << driver_->screen();
    driver_->type("d");
    ASSERT_TRUE(driver_->wait_for("[Delete]  FIRST.TXT  OK (y/n) ? ")) << driver_->screen();
    driver_->settle();
    driver_->type("y");
    EXPECT_TRUE(wait_for_file(root_ / "c/desk/first.txt", 20, false)) << driver_->screen();
    driver_->settle();

    // Sort Dir Last switched off in the settings menu: the directories
    // come before the files.
    EXPECT_LT(row_of("BETA    .TXT"), row_of("PIECES")) << driver_->screen();
    driver_->type("a");
    ASSERT_TRUE(driver_->wait_for("Use Cursor Key to Change")) << driver_->screen();
    // The menu empties the type-ahead as it opens: keys at a user's pace.
    driver_->settle();
    for (int i = 0; i < 5; ++i) {
        driver_->key(pc_key::down);
        driver_->settle(100);
    }
    driver_->key(pc_key::right);
    driver_->settle();
    driver_->key(pc_key::enter);
    ASSERT_TRUE(driver_->wait_for("Path = C:\\DESK")) << driver_->screen();
    driver_->settle();
    EXPECT_GT(row_of("BETA    .TXT"), row_of("PIECES")) << driver_->screen();

    // The viewer gets the file under the bar.
    ASSERT_TRUE(bar_onto("BETA")) << driver_->screen();
    driver_->type("v");
    ASSERT_TRUE(file_comes("home/viewed")) << driver_->screen();
    EXPECT_EQ(read_file(at("home/viewed")), "b\n");
    ASSERT_TRUE(driver_->wait_for("Path = C:\\DESK")) << driver_->screen();
    driver_->settle();

    // A command of the user's, then the key it waits for.
    driver_->type("h");
    ASSERT_TRUE(answer("[Dos Command] >", "echo done > dos.txt")) << driver_->screen();
    ASSERT_TRUE(file_comes("c/desk/dos.txt")) << driver_->screen();
    ASSERT_TRUE(driver_->wait_for("Hit any Key !")) << driver_->screen();
    driver_->settle();
    driver_->type(" ");
    ASSERT_TRUE(driver_->wait_for("Path = C:\\DESK")) << driver_->screen();
    EXPECT_EQ(read_file(at("c/desk/dos.txt")), "done\n");
    driver_->settle();

    driver_->key(pc_key::esc);
    EXPECT_EQ(driver_->exit_code(30), 1);
    EXPECT_EQ(driver_->left_changed(), "");
    EXPECT_EQ(snapshot_differences(outside, snapshot_of(at("outside"))), "");
}

// Each set-up takes a path the others do not. The three layouts are drawn
// and checked in-process at 80, 100 and 132 columns (layout_screen_test),
// so a terminal's size is taken once past 80 x 25, where the size comes
// from a real terminal and the presenter draws past its smallest screen;
// the two terminals send the keys in two different protocols; the release
// is linked whole and brings its own C library, code page conversion
// included.
INSTANTIATE_TEST_SUITE_P(each, days_work,
                         testing::Values(day{"tmux", 80, 25}, day{"kitty", 80, 25}, day{"tmux", 132, 43},
                                         day{"tmux", 80, 25, true}),
                         day_name);

}  // namespace

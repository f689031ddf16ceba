// What the terminal shows while the program works: the program runs in a
// pseudo-terminal with the real terminal front end, its host's file reads
// slowed, and a terminal emulator in memory watches the message row while a
// copy, a split and a catenation run. The notes and the copy's percentage
// must reach the terminal during the work, not only when it is over.
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>

#include "core/torv_main.h"
#include "platform/host/dos/linux/fault_seams.h"
#include "platform/host/host_dos.h"
#include "platform/host/pc_machine.h"
#include "platform/host/terminal/terminal_front_end.h"

#include "terminal_driver.h"

namespace {

namespace fs = std::filesystem;
namespace faults = host::dos::faults;

constexpr int message_row = 23;  // at 80 x 25
const std::string big_bin = "BIG     .BIN";
const std::string small_txt = "SMALL   .TXT";
constexpr std::size_t big_size = 3 * 1024 * 1024 + 4321;

// Every file read of the host waits a little, as a slow disk does: a copy
// of a few MiB then takes about two seconds.
void slow_read() {
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
    faults::before_use(host::dos::host_call::read, 1, slow_read);
}
// The split reads and writes through streams: its pieces' opens are slowed
// instead.
void slow_open() {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    faults::before_use(host::dos::host_call::open, 1, slow_open);
}

// What the message row showed while a command ran.
struct watched {
    std::set<std::string> notes;   // the row's text up to its percentage
    std::vector<int> percentages;  // in the order seen, each once
};

class frames_while_working : public testing::Test {
protected:
    void SetUp() override {
        driver_ = make_kitty_driver();
        if (!driver_->missing().empty()) GTEST_SKIP() << driver_->missing();
        root_ = fs::temp_directory_path() / ("torv-frames-" + std::to_string(getpid()) + "-" +
                                             testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "src");
        fs::create_directories(root_ / "dst");
        std::ofstream big(root_ / "src" / "big.bin", std::ios::binary);
        big << std::string(big_size, 'x');
        std::ofstream(root_ / "src" / "small.txt") << "small\n";
    }
    void TearDown() override {
        if (!root_.empty()) fs::remove_all(root_);
    }

    void start() {
        std::string drives = "C=" + (root_ / "src").string() + ";D=" + (root_ / "dst").string();
        std::string start_dir = (root_ / "src").string();
        terminal_launch launch;
        launch.body = [drives, start_dir] {
            setenv("TERM", "xterm-256color", 1);
            setenv("TORV_DRIVES", drives.c_str(), 1);
            if (chdir(start_dir.c_str()) != 0) _exit(3);
            std::string error;
            if (!host::dos_start(nullptr, error) || !host::start_terminal_front_end(error)) _exit(2);
            host::connect_console_to_pc();
            faults::before_use(host::dos::host_call::read, 1, slow_read);
            faults::before_use(host::dos::host_call::open, 1, slow_open);
            torv_main();
            _exit(0);
        };
        ASSERT_TRUE(driver_->start(launch));
        ASSERT_TRUE(driver_->wait_for(big_bin)) << driver_->screen();
    }

    // Watches the message row until done (or 30 s pass).
    watched watch_until(const std::function<bool()>& done) {
        watched w;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            std::vector<std::string> rows = driver_->rows();
            if (rows.size() <= message_row) break;
            std::string row = rows[message_row];
            std::size_t percent = row.find('%');
            if (percent != std::string::npos && percent >= 4) {
                int value = std::atoi(row.substr(percent - 4, 4).c_str());
                if (w.percentages.empty() || w.percentages.back() != value) w.percentages.push_back(value);
                row = row.substr(0, percent - 4);
            }
            row.erase(row.find_last_not_of(' ') + 1);
            row.erase(0, row.find_first_not_of(' '));
            if (!row.empty()) w.notes.insert(row);
            if (done()) break;
        }
        return w;
    }

    bool message_row_blank() {
        std::vector<std::string> rows = driver_->rows();
        return rows.size() > message_row && rows[message_row].find_first_not_of(' ') == std::string::npos;
    }

    // Esc once the end-of-command pause is surely over (it empties the
    // keyboard after it).
    void quit() {
        driver_->settle(800);
        driver_->key(pc_key::esc);
        EXPECT_EQ(driver_->exit_code(20), 1) << driver_->screen();
    }

    std::unique_ptr<terminal_driver> driver_;
    fs::path root_;
};

bool any_starts_with(const std::set<std::string>& notes, const std::string& text) {
    for (const std::string& note : notes)
        if (note.rfind(text, 0) == 0) return true;
    return false;
}

TEST_F(frames_while_working, a_long_copy_shows_its_note_and_a_rising_percentage) {
    start();
    ASSERT_TRUE(driver_->bar_onto(big_bin));
    driver_->type("c");
    ASSERT_TRUE(driver_->answer("Input Drive, Path >", "D:\\"));
    ASSERT_TRUE(driver_->answer("[Copy]  to D:\\  OK (y/n) ? Y"));
    fs::path copied = root_ / "dst" / "big.bin";
    watched w = watch_until(
        [&] { return fs::exists(copied) && fs::file_size(copied) == big_size && message_row_blank(); });
    EXPECT_TRUE(any_starts_with(w.notes, "Copying BIG.BIN to D:\\")) << testing::PrintToString(w.notes);
    ASSERT_GE(w.percentages.size(), 3u) << "the percentage was seen moving";
    for (std::size_t i = 1; i < w.percentages.size(); ++i)
        EXPECT_GT(w.percentages[i], w.percentages[i - 1]) << "it only rises";
    EXPECT_LT(w.percentages.front(), 50);
    driver_->settle();
    EXPECT_EQ(fs::file_size(copied), big_size);
    quit();
}

TEST_F(frames_while_working, a_split_and_a_catenation_show_their_notes_while_they_run) {
    start();
    ASSERT_TRUE(driver_->bar_onto(big_bin));
    driver_->key(pc_key::f4);
    ASSERT_TRUE(driver_->answer("To Drive, Path >", "D:\\"));
    ASSERT_TRUE(driver_->answer("[Make split file] in D:\\  OK (y/n) ? Y"));
    ASSERT_TRUE(driver_->answer("Kbytes", "0"));  // 1000 K a piece: four pieces
    watched split = watch_until([&] { return fs::exists(root_ / "dst" / "big.003") && message_row_blank(); });
    EXPECT_TRUE(split.notes.count("Making split file D:\\BIG.000") ||
                split.notes.count("Making split file D:\\BIG.001"))
        << testing::PrintToString(split.notes);
    driver_->settle();

    // The big file last: no key poll between files follows it, so only
    // frames during the work can show its note.
    ASSERT_TRUE(driver_->bar_onto(small_txt));
    driver_->key(pc_key::tab);
    ASSERT_TRUE(driver_->wait_for("Marked Files:    1"));
    driver_->settle();
    ASSERT_TRUE(driver_->bar_onto(big_bin));
    driver_->key(pc_key::tab);
    ASSERT_TRUE(driver_->wait_for("Marked Files:    2"));
    driver_->settle();
    driver_->key(pc_key::f2);
    ASSERT_TRUE(driver_->answer("Input File Name >", "D:\\ALL.BIN"));
    ASSERT_TRUE(driver_->answer("ALL.BIN  OK (y/n) ? Y"));
    watched join = watch_until([&] { return driver_->shows("[Delete] Marked Files"); });
    EXPECT_TRUE(any_starts_with(join.notes, "Catenating C:\\BIG.BIN")) << testing::PrintToString(join.notes);
    driver_->key(pc_key::enter);  // keep the sources
    driver_->settle();
    EXPECT_EQ(fs::file_size(root_ / "dst" / "all.bin"), big_size + 6);
    quit();
}

}  // namespace

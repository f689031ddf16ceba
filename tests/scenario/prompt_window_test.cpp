// Long answers typed into the prompt windows: the text scrolls inside the
// field the window leaves, the cursor stays on it, nothing is written past
// the window's frame, nothing of the prompt stays after Esc, and the whole
// answer still reaches the command.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "panel_scenario.h"
#include "read_file.h"
#include "screen/keyboard.h"
#include "screen/popup.h"

namespace {

using namespace panel_scenario;

constexpr uint8_t frame_vertical = 0xBA;

struct screen_size {
    uint16_t columns, rows;
};
const screen_size sizes[] = {{80, 25}, {100, 30}, {132, 43}};

struct prompt_case {
    const char* what;
    uint16_t key_code;
    const char* bar_on;  // the entry the bar stands on first, or nullptr
    int width;           // of its window
    int typed;           // characters typed, one more than fit
};
const prompt_case prompts[] = {
    {"copy", 'c', "A.TXT", 70, 79},      {"current change", 'l', nullptr, 70, 79},
    {"make dir", 'm', nullptr, 70, 79},  {"rename", 'r', "A.TXT", 70, 79},
    {"split", key::f3, "A.TXT", 70, 79}, {"dos command", 'h', nullptr, 70, 79},
    {"wild card", 'w', nullptr, 40, 13},
};

// The screen below the information rows (whose clock and disk figures may
// change meanwhile), where every window opens.
std::vector<std::string> whole_screen() {
    std::vector<std::string> rows(4);
    for (int row = 4; row < machine::rows(); ++row)
        rows.push_back(machine::row_text(row));
    return rows;
}

// The row of the open window outside it, and the frame on both sides.
void expect_window_row_whole(const std::string& before, int row, int first, int last) {
    std::string now = machine::row_text(row);
    EXPECT_EQ(now.substr(0, first - 1), before.substr(0, first - 1)) << "left of the window";
    EXPECT_EQ(now.substr(last + 2), before.substr(last + 2)) << "right of the window";
    EXPECT_EQ(machine::character_at(first - 1, row), frame_vertical);
    EXPECT_EQ(machine::character_at(last + 1, row), frame_vertical);
}

TEST(prompt_window, long_answers_scroll_inside_the_window_and_leave_nothing_behind) {
    for (const screen_size& size : sizes) {
        SCOPED_TRACE(std::to_string(size.columns) + " x " + std::to_string(size.rows));
        run_scenario([&](const scratch_directory& scratch) {
            scratch.write("c/docs/a.txt", "a");
            machine::options o = drive_c(scratch, "docs");
            o.columns = size.columns;
            o.rows = size.rows;
            ASSERT_TRUE(start_torv(o));
            for (const prompt_case& p : prompts) {
                SCOPED_TRACE(p.what);
                if (p.bar_on != nullptr) cursor_onto(index_of(p.bar_on));
                std::vector<std::string> before = whole_screen();
                press_and_wait(p.key_code);
                int last = popup_last_column();
                ASSERT_GE(last, 0) << "a window is open";
                int first = last - p.width + 1;
                int row = machine::cursor_row();
                std::string opened = before[static_cast<std::size_t>(row)];
                for (int i = 0; i < p.typed; ++i) {
                    press_and_wait(static_cast<uint16_t>('A' + i % 26));
                    ASSERT_TRUE(machine::cursor_visible());
                    ASSERT_EQ(machine::cursor_row(), row);
                    ASSERT_GE(machine::cursor_column(), first);
                    ASSERT_LE(machine::cursor_column(), last) << "after " << i + 1 << " characters";
                }
                expect_window_row_whole(opened, row, first, last);
                // The latest characters are in view, just before the cursor.
                char latest = static_cast<char>('A' + (p.typed - 2) % 26);
                EXPECT_EQ(machine::character_at(machine::cursor_column() - 1, row), latest);
                // Back to the start and on to the end again: the text
                // scrolls back and forth with the cursor.
                for (int i = 0; i < p.typed; ++i)
                    press_and_wait(key::left);
                EXPECT_EQ(machine::character_at(machine::cursor_column(), row), 'A');
                for (int i = 0; i < p.typed; ++i)
                    press_and_wait(key::right);
                expect_window_row_whole(opened, row, first, last);
                press_and_wait(key::esc);
                EXPECT_EQ(whole_screen(), before) << "nothing of the prompt stays";
            }
        });
    }
}

TEST(prompt_window, the_whole_answer_reaches_the_command) {
    run_scenario([](const scratch_directory& scratch) {
        scratch.make("c/docs");
        ASSERT_TRUE(start_torv(drive_c(scratch, "docs")));
        // 78 characters: the command writes what it was given into a file.
        std::string written(67, 'x');
        std::string command = "echo " + written + ">r.txt";
        ASSERT_EQ(command.size(), 78u);
        setenv("COMSPEC", "/bin/sh", 1);
        press_and_wait('h');
        for (char c : command)
            press_and_wait(static_cast<uint8_t>(c));
        press_and_wait(key::enter);
        press_and_wait('x');  // the pause after the command
        EXPECT_EQ(read_file(scratch.at("c/docs/r.txt")), written + "\n");
    });
}

}  // namespace

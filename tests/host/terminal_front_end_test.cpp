// The terminal front end on a pseudo-terminal, in a child process of its
// own: when it takes the screen and gives it back, where DOS console output
// goes meanwhile, and how keys reach the BIOS keyboard buffer (a paste
// longer than the buffer, a flush, a lone Esc, Shift held alone).
#include "platform/host/terminal/terminal_front_end.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/host/pc_machine.h"
#include "platform/pc.h"

#include "pty_session.h"

namespace {

// What the child asks the parent to type, by number.
const std::vector<std::string> typed_input = {
    std::string(40, 'a'),  // 0: a paste longer than the keyboard buffer
    std::string(40, 'b'),  // 1: type-ahead that a flush drops
    "\x1b",                // 2: Esc alone
    "\x1b[57441u",         // 3: left Shift pressed (kitty)
    // 4: a paste with a control character in it, longer than the prompt's
    // row holds; 5: one while no text is wanted.
    "\x1b[200~ab\tcdefghijklmn\x1b[201~",
    "\x1b[200~xyz\x1b[201~",
    // 6: more keys than the front end queues, their sequences not in step
    // with its reads.
    "a" +
        [] {
            std::string f6s;
            for (int i = 0; i < 5000; ++i)
                f6s += "\x1b[17~";
            return f6s;
        }(),
};

int requests_fd = -1;
int results_fd = -1;

void report(const std::string& failure) {
    std::string line = failure + "\n";
    (void)!write(results_fd, line.data(), line.size());
}

void check(bool ok, const char* what) {
    if (!ok) report(what);
}

// Asks the parent to type input n and waits until it has arrived.
void have_typed(int n) {
    char request = static_cast<char>(n);
    (void)!write(requests_fd, &request, 1);
    pollfd fd = {STDIN_FILENO, POLLIN, 0};
    poll(&fd, 1, 5000);
}

void draw(uint8_t character) {
    text_put_cell(0, character, 0x1F);
    bios_refresh_cells(0, 1);
}

// The front end started on the child's terminal over a blank screen;
// nullptr (and the failure reported) when it cannot start.
host::front_end* started_front_end() {
    std::memset(host::screen.cells, 0, sizeof host::screen.cells);
    std::string error;
    if (!host::start_terminal_front_end(error)) {
        report("start: " + error);
        return nullptr;
    }
    host::connect_console_to_pc();
    return &host::current_front_end();
}

void child_script() {
    host::front_end* started = started_front_end();
    if (started == nullptr) return;
    host::front_end& fe = *started;

    // Console output before the program has drawn goes on the user's screen;
    // a palette write is no drawing.
    uint8_t palette[17] = {};
    bios_get_all_palette(palette);
    bios_set_all_palette(palette);
    fe.present();
    fe.console_output('U');
    fe.present();
    draw('X');
    fe.present();

    // A paste of 40 keys arrives whole, in order, through the 15-key buffer.
    have_typed(0);
    int pasted = 0;
    for (; pasted < 40; ++pasted) {
        uint16_t key = bios_read_key_enhanced();
        if (key != 0x1E61) break;
    }
    check(pasted == 40, "the paste arrived whole");

    // A flush drops what is typed ahead, also beyond the buffer.
    have_typed(1);
    fe.pump_input();
    check(host::key_buffer_full(), "type-ahead fills the buffer");
    dos_flush_keyboard(0);
    uint16_t key = 0;
    check(!bios_check_key_enhanced(key), "nothing left after the flush");

    // Esc alone becomes the Esc key once its timeout has passed.
    have_typed(2);
    check(bios_read_key_enhanced() == 0x011B, "Esc alone");

    // Shift pressed alone is held.
    have_typed(3);
    check((bios_get_shift_flags() & 0x02) != 0, "left Shift held");

    // A paste while the text cursor is shown types its printable
    // characters, as many as the cursor's row has room for.
    bios_set_cursor_type(0x0607);
    bios_set_cursor_position(0, 5, 72);
    fe.present();
    have_typed(4);
    std::string prompt_text;
    for (int i = 0; i < 8; ++i)
        prompt_text += static_cast<char>(bios_read_key_enhanced() & 0xFF);
    check(prompt_text == "abcdefgh", "the paste typed what fits");
    fe.sleep_microseconds(100'000);
    check(!bios_check_key_enhanced(key), "nothing more of the paste");

    // With the cursor hidden, no text is wanted: the paste is dropped.
    bios_set_cursor_type(0x2000);
    fe.present();
    have_typed(5);
    fe.sleep_microseconds(100'000);
    check(!bios_check_key_enhanced(key), "a paste with no prompt types nothing");

    // A flood fills the queue, maybe to the middle of a sequence: however
    // long the program then takes for its keys, none turns into another.
    have_typed(6);
    fe.sleep_microseconds(300'000);
    fe.pump_input();
    fe.sleep_microseconds(100'000);
    fe.pump_input();
    check(bios_read_key_enhanced() == 0x1E61, "the flood's first key");
    int f6s = 0;
    while (f6s < 5000 && bios_read_key_enhanced() == 0x4000)
        ++f6s;
    check(f6s == 5000, "every F6 of the flood, and nothing else");

    // Around an external program: the user's screen, then DOS's console
    // output on it, then the program's screen again once it draws.
    fe.suspend();
    fe.resume();
    bios_set_blink(0);
    fe.present();
    fe.console_output('Q');
    fe.present();
    draw('Y');
    fe.present();
    fe.shutdown(1);
}

// The program's start: it draws a first piece and makes a host call (a
// frame would be due there, were a frame interval already over), draws
// the rest and waits. The child reports "slow" when it took longer than a
// frame interval, so long that a frame in between would be right.
constexpr auto first_frame_interval = std::chrono::milliseconds(50);

void first_screen_script() {
    const auto began = std::chrono::steady_clock::now();
    host::front_end* started = started_front_end();
    if (started == nullptr) return;
    host::front_end& fe = *started;
    text_put_cell(0, 'X', 0x1F);
    bios_refresh_cells(0, 1);
    fe.host_call();
    text_put_cell(2, 'Z', 0x1F);
    bios_refresh_cells(2, 1);
    fe.host_call();
    fe.present();
    if (std::chrono::steady_clock::now() - began >= first_frame_interval) report("slow");
    fe.shutdown(1);
}

// A program at work: between any two steps it changes the screen and
// looks for a key, many times within a few frame intervals. The child
// reports how long the steps took.
constexpr int work_steps = 300;

void working_script() {
    host::front_end* started = started_front_end();
    if (started == nullptr) return;
    host::front_end& fe = *started;
    draw('A');
    fe.present();
    const auto began = std::chrono::steady_clock::now();
    for (int step = 0; step < work_steps; ++step) {
        draw(static_cast<uint8_t>('0' + step % 10));
        fe.look_for_keys();
    }
    const auto took = std::chrono::steady_clock::now() - began;
    draw('Z');
    fe.present();
    report("took " + std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
    fe.shutdown(1);
}

// A question drawn, then the keys typed ahead dropped, then the answer
// read (as a confirmation asks): the flush shows nothing of its own, so the
// question reaches the terminal only once the keys the flush drops are the
// ones typed before it. The child marks the flush's end in the terminal's
// bytes.
constexpr std::string_view flushed_mark = "<flushed>";
constexpr uint8_t question_glyph = 0x02;               // a face, in code page 437
constexpr std::string_view question_bytes = "\u263B";  // as the terminal gets it

void flush_script() {
    host::front_end* started = started_front_end();
    if (started == nullptr) return;
    host::front_end& fe = *started;
    draw('A');
    fe.present();
    text_put_cell(2, question_glyph, 0x1F);
    bios_refresh_cells(2, 1);
    dos_flush_keyboard(0);
    (void)!write(STDOUT_FILENO, flushed_mark.data(), flushed_mark.size());
    fe.present();
    fe.shutdown(1);
}

// What a child script on a pseudo-terminal reported, and what the terminal
// got from the taking of the screen to its giving back.
struct script_run {
    std::string reports;
    std::string screen;
};

void run_in_a_pty(void (*script)(), script_run& run) {
    int results[2];
    ASSERT_EQ(pipe(results), 0);
    pty_session pty(80, 25);
    ASSERT_TRUE(pty.start([&] {
        close(results[0]);
        results_fd = results[1];
        script();
        _exit(0);
    }));
    close(results[1]);
    int status = pty.wait_for_end(20);
    ASSERT_NE(status, -1) << "the child ran past its time";
    char buffer[256];
    ssize_t n;
    while ((n = read(results[0], buffer, sizeof buffer)) > 0)
        run.reports.append(buffer, static_cast<std::size_t>(n));
    close(results[0]);
    ASSERT_TRUE(WIFEXITED(status)) << status;

    const std::string& output = pty.output();
    const std::size_t taken = output.find("\x1b[?1049h");
    const std::size_t given_back = output.find("\x1b[?1049l", taken);
    ASSERT_NE(taken, std::string::npos) << output;
    ASSERT_NE(given_back, std::string::npos) << output;
    run.screen = output.substr(taken, given_back - taken);
}

std::size_t frames_in(const std::string& screen) {
    std::size_t frames = 0;
    for (std::size_t at = screen.find("\x1b[?2026h"); at != std::string::npos;
         at = screen.find("\x1b[?2026h", at + 1))
        ++frames;
    return frames;
}

class terminal_front_end_in_a_pty : public testing::Test {};

TEST_F(terminal_front_end_in_a_pty, sends_a_first_screen_drawn_soon_after_the_start_as_one_frame) {
    script_run run;
    ASSERT_NO_FATAL_FAILURE(run_in_a_pty(first_screen_script, run));
    if (run.reports == "slow\n")
        GTEST_SKIP() << "the machine took longer than a frame interval for the start";
    ASSERT_EQ(run.reports, "");
    EXPECT_EQ(frames_in(run.screen), 1u) << "the start sequences and the whole first screen in one frame";
    EXPECT_NE(run.screen.find('X'), std::string::npos);
    EXPECT_NE(run.screen.find('Z'), std::string::npos);
}

// A look for a key at work sends a frame only once the last one is a
// frame interval old; the screen that ends the work goes out whole.
TEST_F(terminal_front_end_in_a_pty, sends_a_frame_an_interval_while_the_program_works_and_looks_for_keys) {
    script_run run;
    ASSERT_NO_FATAL_FAILURE(run_in_a_pty(working_script, run));
    ASSERT_EQ(run.reports.rfind("took ", 0), 0u) << run.reports;
    const long took_ms = std::stol(run.reports.substr(5));
    // The first screen, the last, and one for each interval begun at work.
    const std::size_t most = 3 + static_cast<std::size_t>(took_ms / first_frame_interval.count());
    if (most >= work_steps / 2) GTEST_SKIP() << "the steps took " << took_ms << " ms: too slow to tell";
    EXPECT_LE(frames_in(run.screen), most) << "steps took " << took_ms << " ms";
    EXPECT_NE(run.screen.rfind('Z'), std::string::npos) << "the screen that ends the work";
}

TEST_F(terminal_front_end_in_a_pty, shows_a_question_drawn_before_a_flush_only_after_it) {
    script_run run;
    ASSERT_NO_FATAL_FAILURE(run_in_a_pty(flush_script, run));
    ASSERT_EQ(run.reports, "");
    const std::size_t flushed = run.screen.find(flushed_mark);
    ASSERT_NE(flushed, std::string::npos) << run.screen;
    const std::size_t question = run.screen.find(question_bytes);
    ASSERT_NE(question, std::string::npos) << run.screen;
    EXPECT_GT(question, flushed) << "the question went out before the type-ahead was dropped";
}

TEST_F(terminal_front_end_in_a_pty, takes_the_screen_when_the_program_draws_and_feeds_the_keyboard) {
    int requests[2], results[2];
    ASSERT_EQ(pipe(requests), 0);
    ASSERT_EQ(pipe(results), 0);
    pty_session pty(80, 25);
    ASSERT_TRUE(pty.start([&] {
        close(requests[0]);
        close(results[0]);
        requests_fd = requests[1];
        results_fd = results[1];
        child_script();
        _exit(0);
    }));
    close(requests[1]);
    close(results[1]);

    std::string failures;
    char buffer[4096];
    int status = pty.wait_for_end(20, [&] {
        pollfd fds[2] = {{requests[0], POLLIN, 0}, {results[0], POLLIN, 0}};
        if (poll(fds, 2, 0) <= 0) return;
        char request;
        if ((fds[0].revents & POLLIN) && read(requests[0], &request, 1) == 1)
            pty.send(typed_input.at(static_cast<std::size_t>(request)));
        ssize_t n;
        if ((fds[1].revents & POLLIN) && (n = read(results[0], buffer, sizeof buffer)) > 0)
            failures.append(buffer, static_cast<std::size_t>(n));
    });
    ASSERT_NE(status, -1) << "the child ran past its time";
    ssize_t n;
    while ((n = read(results[0], buffer, sizeof buffer)) > 0)
        failures.append(buffer, static_cast<std::size_t>(n));
    close(requests[0]);
    close(results[0]);
    const std::string& output = pty.output();

    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(failures, "");
    auto at = [&output](std::string_view text, std::size_t from) { return output.find(text, from); };
    std::size_t user_text = at("U", 0);
    std::size_t taken = at("\x1b[?1049h", 0);
    ASSERT_NE(user_text, std::string::npos) << output;
    ASSERT_NE(taken, std::string::npos) << output;
    EXPECT_LT(user_text, taken) << "nothing taken before the program draws";
    std::size_t drawn = at("X", taken);
    std::size_t given_back = at("\x1b[?1049l", taken);
    ASSERT_NE(drawn, std::string::npos);
    ASSERT_NE(given_back, std::string::npos);
    EXPECT_LT(drawn, given_back);
    std::size_t console = at("Q", given_back);
    std::size_t taken_again = at("\x1b[?1049h", given_back);
    ASSERT_NE(console, std::string::npos) << output.substr(given_back);
    ASSERT_NE(taken_again, std::string::npos);
    EXPECT_LT(console, taken_again) << "console output stays on the user's screen";
    EXPECT_NE(at("Y", taken_again), std::string::npos);
    EXPECT_NE(at("\x1b[?1049l", taken_again), std::string::npos) << "given back at the end";
    EXPECT_EQ(std::count(output.begin(), output.end(), '\a'), 2) << "one beep for each paste that lost text";
}

}  // namespace

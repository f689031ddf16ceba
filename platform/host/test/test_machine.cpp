/*
 * Runs a program on a thread of its own against a front end without a terminal, so that a test can
 * type keys and look at the screen between the program's steps. The two threads alternate under
 * one mutex: boot and wait_idle give the program its turn, and idle or shutdown gives it back.
 * Keys, screen and counters are reached without the lock, so the test must touch them only during
 * its own turn. power_on comes before boot, since it installs the front end and starts DOS.
 */
#include "platform/host/test/test_machine.h"

#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/host/pc/pc_keyboard.h"
#include "platform/host/pc_machine.h"

namespace test_machine {
namespace {

// Whose turn it is: the test's or the program's. The program hands the turn
// back whenever it waits for a key, and for good when it ends.
enum class turn { test, program };

std::mutex mutex;
std::condition_variable turn_changed;
turn whose_turn = turn::test;
bool program_ended = false;
int program_exit_code = -1;

options machine;
int bell_count = 0;
int wait_count = 0;
std::string console_text;
// Zero columns mean that no resize is due.
uint16_t columns_after_program = 0;
uint16_t rows_after_program = 0;
// Runs on the thread that rings the bell, reports activity or sleeps, in the middle of that call;
// null when nobody watches.
void (*program_watcher)() = nullptr;

// The caller must hold the lock, which the wait releases so that the other side can run. With only
// two turns, "not next" means the turn is the caller's again: idle passes turn::test and sleeps
// until whose_turn is turn::program. The predicate also covers spurious wake-ups.
void hand_turn_to(turn next, std::unique_lock<std::mutex>& lock) {
    whose_turn = next;
    turn_changed.notify_all();
    turn_changed.wait(lock, [next] { return whose_turn != next; });
}

class test_front_end final : public host::front_end {
public:
    void screen_size(uint16_t& columns, uint16_t& rows) override {
        columns = machine.columns;
        rows = machine.rows;
    }
    void pump_input() override {}
    void idle() override {
        std::unique_lock<std::mutex> lock(mutex);
        hand_turn_to(turn::test, lock);
    }
    void present() override {}
    void bell() override {
        ++bell_count;
        if (program_watcher) program_watcher();
    }
    void activity() override {
        if (program_watcher) program_watcher();
    }
    void console_output(uint8_t character) override {
        console_text.push_back(static_cast<char>(character));
        host::teletype_output(character);
    }
    // Counts the call and returns at once, whatever the length asked for, so a program's delays
    // cost the test no time.
    void sleep_microseconds(uint32_t) override {
        ++wait_count;
        if (program_watcher) program_watcher();
    }
    void suspend() override {}
    void resume() override {
        // Applied once and then cleared: from here on screen_size reports the new size, and later
        // resumes leave it alone.
        if (columns_after_program == 0) return;
        machine.columns = columns_after_program;
        machine.rows = rows_after_program;
        columns_after_program = rows_after_program = 0;
    }
    [[noreturn]] void shutdown(uint8_t exit_code) override {
        std::unique_lock<std::mutex> lock(mutex);
        // Set before the turn goes back, so that wait_idle sees it and never hands a turn to a
        // thread that can't return it.
        program_ended = true;
        program_exit_code = exit_code;
        whose_turn = turn::test;
        turn_changed.notify_all();
        // The process ends with the test; this thread never runs again.
        turn_changed.wait(lock, [] { return false; });
        std::abort();
    }
};

test_front_end front;

// The key word of a character typed on the US keyboard: printable keys with
// their scan codes, control characters as the keys that give them.
uint16_t character_key_word(uint8_t c) {
    host::pc_key key;
    char32_t with_ctrl = 0;
    if (c < 0x20 || c == 0x7F)
        return host::control_key(c, key, with_ctrl) ? host::key_word(key, 0) : host::ctrl_key_word(with_ctrl);
    // Scan code in the high byte, character in the low one: 'a' (0x61) with scan code 0x1E gives
    // 0x1E61.
    return static_cast<uint16_t>(host::scan_code_of(c) << 8 | c);
}

// A cell is two bytes, the character and then its attribute. With 80 columns, column 3 of row 2 is
// at (2 * 80 + 3) * 2 = 326, its attribute at 327.
int cell_index(int column, int row) {
    return (row * host::screen.columns + column) * 2;
}

}  // namespace

bool power_on(const options& settings, std::string& error) {
    machine = settings;
    setenv("LC_ALL", "C", 1);
    if (settings.double_byte) {
        setenv("TORV_CODEPAGE", "932", 1);
    } else {
        // A code page inherited from the environment of the test run must not reach the program.
        unsetenv("TORV_CODEPAGE");
    }
    if (!settings.start_directory.empty() && chdir(settings.start_directory.c_str()) != 0) {
        error = "cannot enter " + settings.start_directory;
        return false;
    }
    host::set_front_end(&front);
    host::enhanced_keyboard_bios = settings.enhanced_keyboard;
    host::screen.shift_status_line = settings.shift_status_line;
    host::connect_console_to_pc();
    if (!host::dos_start(settings.drives.empty() ? nullptr : settings.drives.c_str(), error)) return false;
    if (settings.memory_bytes != 0) host::dos_set_memory_limit(settings.memory_bytes);
    host::dos_set_fixed_clock(settings.clock);
    return true;
}

// Returns when the program first waits for a key or ends. The turn is set before the thread
// exists, but the thread can't pass the mutex until the wait below releases it.
void boot(void (*entry)()) {
    std::unique_lock<std::mutex> lock(mutex);
    whose_turn = turn::program;
    std::thread([entry] {
        {
            // This lock lives only in the inner block: idle and shutdown lock the same mutex on
            // this thread, and would deadlock if entry ran with it held.
            std::unique_lock<std::mutex> wait_for_turn(mutex);
            turn_changed.wait(wait_for_turn, [] { return whose_turn == turn::program; });
        }
        entry();
        front.shutdown(255);  // an entry that returns has ended badly
    }).detach();
    turn_changed.notify_all();
    turn_changed.wait(lock, [] { return whose_turn == turn::test; });
}

// Lets the program work through the keys typed so far, until it idles again or ends. After its end
// this returns at once, as a handed turn would never come back.
void wait_idle() {
    std::unique_lock<std::mutex> lock(mutex);
    if (program_ended) return;
    hand_turn_to(turn::program, lock);
}

void type_word(uint16_t word, uint8_t shift_flags) {
    host::key_buffer_push(word, shift_flags);
}

uint16_t key_word_for(uint16_t key_code) {
    // Codes from 0x1000 up stand for keys without a character: 0x103B becomes 0x3B00, scan code
    // 0x3B over a zero character byte. The cast keeps only scan codes up to 0xFF.
    if (key_code >= 0x1000) return static_cast<uint16_t>((key_code - 0x1000) << 8);
    return character_key_word(static_cast<uint8_t>(key_code));
}

void press(uint16_t key_code, uint8_t shift_flags) {
    type_word(key_word_for(key_code), shift_flags);
}

void type_text(std::string_view text) {
    // The cast to uint8_t matters where char is signed: byte 0x82 would otherwise widen to 0xFF82
    // and be taken for a key without a character. A double-byte character goes in as two presses.
    for (char c : text)
        press(static_cast<uint8_t>(c));
}

void hold(uint8_t shift_flags) {
    host::set_held_shift_flags(shift_flags);
}

bool ended() {
    return program_ended;
}
int exit_code() {
    return program_exit_code;
}

uint16_t columns() {
    return host::screen.columns;
}
uint16_t rows() {
    return host::screen.rows;
}
uint8_t character_at(int column, int row) {
    return host::screen.cells[cell_index(column, row)];
}
uint8_t attribute_at(int column, int row) {
    return host::screen.cells[cell_index(column, row) + 1];
}

// Cells are read in one line through the buffer, so a length past the row's end runs on into the
// next row: with 80 columns, four cells from column 78 take two from each.
std::string text_at(int column, int row, int length) {
    std::string text;
    for (int i = 0; i < length; ++i)
        text.push_back(static_cast<char>(character_at(column + i, row)));
    return text;
}

std::string row_text(int row) {
    return text_at(0, row, host::screen.columns);
}

int cursor_column() {
    return host::screen.cursor_column;
}
int cursor_row() {
    return host::screen.cursor_row;
}
uint16_t cursor_shape() {
    return host::screen.cursor_shape;
}
bool cursor_visible() {
    return host::cursor_shape_visible(host::screen.cursor_shape);
}
const uint8_t* palette() {
    return host::screen.palette;
}
bool blinking() {
    return host::screen.blink;
}

int beeps() {
    return bell_count;
}
int delay_ticks() {
    return wait_count;
}
std::string console_output() {
    return console_text;
}

void watch_program(void (*watcher)()) {
    program_watcher = watcher;
}

void set_clock(const host::dos_clock& clock) {
    host::dos_set_fixed_clock(clock);
}

// Changes nothing yet: the size takes effect when the front end is next resumed, and a second call
// before that replaces the first.
void resize_by_next_program(uint16_t columns, uint16_t rows) {
    columns_after_program = columns;
    rows_after_program = rows;
}

}  // namespace test_machine

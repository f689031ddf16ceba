// The test machine: the host PC with no terminal. A test powers it on with
// drives of its own, starts the real program on a thread of its own, types
// keys with shift states, lets the program run until it waits for a key
// again, and reads the screen, the cursor, the palette, the beeps and delays.
// Only one of the test and the program runs at any moment.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/host/host_dos.h"

namespace test_machine {

struct options {
    uint16_t columns = 80;
    uint16_t rows = 25;
    bool enhanced_keyboard = true;
    // A drive map as TORV_DRIVES has it, e.g. "C=/tmp/x;D=/tmp/y,removable".
    std::string drives;
    // The host's current directory at start, which DOS takes as its own.
    std::string start_directory;
    // Code page 932 and its DBCS table (a Japanese DOS).
    bool double_byte = false;
    // The DOS/V driver's answer to 1D02h on a double-byte machine.
    uint16_t shift_status_line = 0x0001;
    // DOS memory pool; 0 keeps the default.
    std::size_t memory_bytes = 0;
    host::dos_clock clock = {2026, 12, 20, 10, 30, 0, 0};
};

// Sets the PC and its DOS up. Returns false with the DOS layer's message
// when the drive map is refused.
bool power_on(const options& settings, std::string& error);
// Starts entry on the program's thread and returns once the program waits
// for a key, or has ended.
void boot(void (*entry)());
// Lets the program run until it waits for a key again, or ends.
void wait_idle();

// Keys. A BIOS key word (scan code and character) with the shift flags it was
// struck with.
void type_word(uint16_t word, uint8_t shift_flags = 0);
// A key_code as the program names it (a character, or 1000h + scan code)
// typed with shift flags; extended keys come with character 00h.
void press(uint16_t key_code, uint8_t shift_flags = 0);
// Every character of text, each with its scan code.
void type_text(std::string_view text);
// Modifiers held down until changed (BIOS flag bits: 01h right Shift, 02h
// left Shift, 04h Ctrl, 08h Alt).
void hold(uint8_t shift_flags);
uint16_t key_word_for(uint16_t key_code);

// The program's end.
bool ended();
int exit_code();

// The screen.
uint16_t columns();
uint16_t rows();
uint8_t character_at(int column, int row);
uint8_t attribute_at(int column, int row);
std::string text_at(int column, int row, int length);
std::string row_text(int row);
int cursor_column();
int cursor_row();
uint16_t cursor_shape();
bool cursor_visible();
const uint8_t* palette();
bool blinking();

// What the program did to the machine.
int beeps();
int delay_ticks();
std::string console_output();

void set_clock(const host::dos_clock& clock);

// The next program run through the command interpreter leaves the screen
// at columns x rows, as a program that switches the text mode does.
void resize_by_next_program(uint16_t columns, uint16_t rows);

// Called on the program's thread at every beep, every wait and every disk,
// file or keyboard service while set (nullptr ends it), so that a test can read
// the screen in the middle of a command, where the program does not wait.
void watch_program(void (*watcher)());

}  // namespace test_machine

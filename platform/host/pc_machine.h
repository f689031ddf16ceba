// The host's PC: the state behind the BIOS services (text buffer, cursor,
// palette, keyboard buffer, speaker) and the front end that shows it, either
// a real terminal or the test machine.
#pragma once

#include <cstdint>

namespace host {

// The text buffer is large enough for any mode the BIOS can report (columns
// come in one byte, rows in the rows byte), so its address never changes.
constexpr int max_columns = 255;
constexpr int max_rows = 256;

struct text_screen {
    uint8_t cells[max_columns * max_rows * 2];
    // Geometry fixed by the last mode query (0Fh): the program addresses
    // cells with it until it asks again.
    uint16_t columns;
    uint16_t rows;
    uint8_t cursor_row;
    uint8_t cursor_column;
    uint16_t cursor_shape;  // CH start line, CL end line; bit 13 of CX hides it
    uint8_t palette[17];    // 16 registers, then the overscan register
    bool blink;             // attribute bit 7 blinks instead of a bright background
    bool refresh_noted;     // cells changed since the front end last showed them
    bool cursor_changed;
    // What a DOS/V driver answers to 1D02h (BL 0: the bottom row is its
    // status line); only asked on a double-byte machine.
    uint16_t shift_status_line;
};
extern text_screen screen;
// A cursor of this shape shows: bit 13 clear and its start line not below
// its end line.
bool cursor_shape_visible(uint16_t shape);

// Physical keyboard state, as the BIOS keeps it.
namespace shift_bit {
constexpr uint8_t right_shift = 0x01;
constexpr uint8_t left_shift = 0x02;
constexpr uint8_t ctrl = 0x04;
constexpr uint8_t alt = 0x08;
}  // namespace shift_bit

// The BIOS keyboard buffer: 15 key words, each with the shift flags that were
// in force when the key was struck.
constexpr int key_buffer_slots = 15;
bool key_buffer_push(uint16_t word, uint8_t shift_flags);
bool key_buffer_empty();
bool key_buffer_full();
void key_buffer_clear();
// False makes the BIOS a standard one: functions 10h and 11h do nothing,
// as on a PC without F11 and F12.
extern bool enhanced_keyboard_bios;
// Modifiers held down right now (kitty keyboard protocol, or the test).
void set_held_shift_flags(uint8_t flags);
uint8_t held_shift_flags();

// What shows the PC to a person, or to a test.
class front_end {
public:
    virtual ~front_end() = default;
    // Columns and rows the screen offers now (read by the mode query).
    virtual void screen_size(uint16_t& columns, uint16_t& rows) = 0;
    // Moves input that has arrived into the keyboard buffer; never waits.
    virtual void pump_input() = 0;
    // The same for a look whether a key is there, as a program at work
    // makes between any two of its steps: a front end may take a look it
    // made a moment ago for the answer.
    virtual void look_for_keys() { pump_input(); }
    // The type-ahead is flushed (DOS 0Ch): keys that have arrived but wait
    // outside the keyboard buffer are dropped too.
    virtual void discard_input() {}
    // The program has polled an empty keyboard several times in a row
    // without other work in between (or waits inside DOS for a key).
    virtual void idle() = 0;
    // Shows what changed in screen.
    virtual void present() = 0;
    virtual void bell() = 0;
    // The program did disk, file or keyboard work (not an empty poll).
    virtual void activity() {}
    // The program made a host call that is no work of its own (the clock):
    // while it works, a chance to show what it changed.
    virtual void host_call() {}
    // DOS console output (06h): onto the user's screen while the program has
    // handed the screen back, else into the text buffer at the cursor.
    virtual void console_output(uint8_t character) = 0;
    virtual void sleep_microseconds(uint32_t microseconds) = 0;
    // Around an external program.
    virtual void suspend() = 0;
    virtual void resume() = 0;
    // The program ends with exit_code (DOS 4Ch); the process exits after
    // this returns. The test machine's never returns.
    virtual void shutdown(uint8_t exit_code) = 0;
};
void set_front_end(front_end* fe);
front_end& current_front_end();

// Counts an empty keyboard poll; calls the front end's idle() when the run
// of empty polls is long enough. Any key, and any disk or file work,
// ends the run.
void note_empty_poll();
void note_activity();
void note_host_call();

// Connects the DOS console services and the command interpreter to this PC.
void connect_console_to_pc();

// Teletype output into the text buffer at the cursor (CR, LF, BS, BEL
// understood; the screen scrolls at the bottom), as the BIOS writes DOS
// console output.
void teletype_output(uint8_t character);

}  // namespace host

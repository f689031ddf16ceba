// DOS console services on this PC: output through the front end, input from
// the BIOS keyboard buffer, as the CON device reads it.
#include "platform/host/host_dos.h"
#include "platform/host/pc_machine.h"
#include "platform/pc.h"

namespace {

// 08h gives an extended key as 0, then its scan code on the next call.
bool scan_code_pending = false;
uint8_t pending_scan_code = 0;

uint8_t character_of(uint16_t word) {
    uint8_t character = word & 0xFF;
    if (character == 0x00 || character == 0xE0) {
        scan_code_pending = true;
        pending_scan_code = word >> 8;
        return 0;
    }
    return character;
}

// CON reads the keyboard with whichever functions the BIOS has.
uint16_t read_key() {
    return host::enhanced_keyboard_bios ? bios_read_key_enhanced() : bios_read_key();
}
bool check_key(uint16_t& word) {
    return host::enhanced_keyboard_bios ? bios_check_key_enhanced(word) : bios_check_key(word);
}

void scroll_up_one_row() {
    using host::screen;
    int row_bytes = screen.columns * 2;
    int last_row = (screen.rows - 1) * row_bytes;
    for (int i = 0; i < last_row; ++i)
        screen.cells[i] = screen.cells[i + row_bytes];
    for (int i = last_row; i < last_row + row_bytes; i += 2) {
        screen.cells[i] = ' ';
        screen.cells[i + 1] = 0x07;
    }
}

void console_output(uint8_t character) {
    host::current_front_end().console_output(character);
}

uint8_t console_read_char() {
    if (scan_code_pending) {
        scan_code_pending = false;
        return pending_scan_code;
    }
    return character_of(read_key());
}

bool console_poll_char(uint8_t& character) {
    uint16_t word = 0;
    if (!scan_code_pending && !check_key(word)) return false;
    character = console_read_char();
    return true;
}

// Type-ahead goes, and nothing is shown first: a question drawn just
// before the flush (a confirmation draws it, flushes, then reads the
// answer) reaches the terminal only once the flush is over, so that a key
// typed at its sight is never among the keys dropped.
void console_flush_input() {
    host::current_front_end().discard_input();
    host::key_buffer_clear();
    scan_code_pending = false;
}

void suspend() {
    host::current_front_end().suspend();
}
void resume() {
    host::current_front_end().resume();
}
void terminate(uint8_t exit_code) {
    host::current_front_end().shutdown(exit_code);
}

}  // namespace

namespace host {

void connect_console_to_pc() {
    dos_set_console_hooks({
        .output = console_output,
        .read_char = console_read_char,
        .poll_char = console_poll_char,
        .flush_input = console_flush_input,
        .suspend = suspend,
        .resume = resume,
        .terminate = terminate,
        .activity = note_activity,
        .host_call = note_host_call,
    });
}

void teletype_output(uint8_t character) {
    int row = screen.cursor_row;
    int column = screen.cursor_column;
    switch (character) {
        case '\r':
            column = 0;
            break;
        case '\n':
            ++row;
            break;
        case '\b':
            if (column > 0) --column;
            break;
        case 0x07:
            current_front_end().bell();
            break;
        default: {
            int cell = (row * screen.columns + column) * 2;
            screen.cells[cell] = character;
            screen.cells[cell + 1] = 0x07;
            screen.refresh_noted = true;
            if (++column == screen.columns) {
                column = 0;
                ++row;
            }
        }
    }
    if (row == screen.rows) {
        scroll_up_one_row();
        row = screen.rows - 1;
    }
    screen.cursor_row = static_cast<uint8_t>(row);
    screen.cursor_column = static_cast<uint8_t>(column);
    screen.cursor_changed = true;
}

}  // namespace host

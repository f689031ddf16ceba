/*
 * Registers the object as the host's front end while it lives, after which none is set, so only
 * one should live at a time.
 */
#include "recording_pc.h"

#include <cstring>

recording_pc::recording_pc() {
    host::set_front_end(this);
    host::connect_console_to_pc();
    host::key_buffer_clear();
    host::set_held_shift_flags(0);
    host::enhanced_keyboard_bios = true;
    std::memset(host::screen.cells, 0, sizeof host::screen.cells);
}

recording_pc::~recording_pc() {
    host::set_front_end(nullptr);
}

uint8_t cell_character(int column, int row) {
    // Two bytes a cell: at 80 columns, column 3 of row 2 starts at byte 326.
    return host::screen.cells[(row * host::screen.columns + column) * 2];
}
uint8_t cell_attribute(int column, int row) {
    return host::screen.cells[(row * host::screen.columns + column) * 2 + 1];
}

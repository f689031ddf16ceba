// The video BIOS over the host's text buffer.
#include <algorithm>
#include <cstring>

#include "platform/host/pc_machine.h"
#include "platform/pc.h"

namespace host {
// Blank at first, like the rest of the program's zeros: an initializer
// would put the whole buffer, the largest screen's cells, into the program
// file's data, and all of it would be mapped in at the first look at a cell.
text_screen screen{};

namespace {

// The values the adapter powers on with, set before main.
bool power_on() {
    screen.columns = 80;
    screen.rows = 25;
    screen.cursor_shape = 0x0607;
    const uint8_t palette[sizeof screen.palette] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38,
                                                    0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x00};
    std::memcpy(screen.palette, palette, sizeof palette);
    screen.blink = true;
    screen.shift_status_line = 0x0001;
    return true;
}
[[maybe_unused]] const bool powered_on = power_on();

}  // namespace

bool cursor_shape_visible(uint16_t shape) {
    constexpr uint16_t cursor_off_bit = 0x2000;
    return (shape & cursor_off_bit) == 0 && ((shape >> 8) & 0x1F) <= (shape & 0x1F);
}

}  // namespace host

using host::screen;

namespace {

// 80 x 25 colour text; the host reports its other sizes in the same mode.
constexpr uint8_t colour_text_mode = 3;
// The widest row that a run of blanks can cover, and the rows byte's limit.
constexpr uint16_t widest_mode = 254;
constexpr uint16_t tallest_mode = 255;

int cell_count() {
    return screen.columns * screen.rows;
}

// Where count cells from cell on lie in the buffer; count shrinks to the
// cells the current mode has.
uint8_t* cells_from(uint16_t cell, uint16_t& count) {
    int last = cell_count();
    if (cell >= last) {
        count = 0;
        return screen.cells;
    }
    if (cell + count > last) count = static_cast<uint16_t>(last - cell);
    return &screen.cells[cell * 2];
}

}  // namespace

void bios_get_video_mode(uint8_t& mode, uint8_t& columns, uint8_t& page) {
    uint16_t width = 0, height = 0;
    host::current_front_end().screen_size(width, height);
    uint16_t new_columns = std::clamp<uint16_t>(width, 80, widest_mode);
    uint16_t new_rows = std::clamp<uint16_t>(height, 25, tallest_mode);
    if (new_columns != screen.columns || new_rows != screen.rows) {
        screen.columns = new_columns;
        screen.rows = new_rows;
        screen.refresh_noted = true;
    }
    mode = colour_text_mode;
    columns = static_cast<uint8_t>(screen.columns);
    page = 0;
}

uint8_t bios_data_area_byte(uint16_t offset) {
    if (offset == 0x84) return static_cast<uint8_t>(screen.rows - 1);
    if (offset == 0x4A) return static_cast<uint8_t>(screen.columns);
    return 0;
}

void bios_set_cursor_type(uint16_t cx) {
    screen.cursor_shape = cx;
    screen.cursor_changed = true;
}

void bios_set_cursor_position(uint8_t page, uint8_t row, uint8_t column) {
    if (page != 0) return;
    screen.cursor_row = row;
    screen.cursor_column = column;
    screen.cursor_changed = true;
}

void bios_get_cursor(uint8_t page, uint16_t& shape, uint8_t& row, uint8_t& column) {
    (void)page;
    shape = screen.cursor_shape;
    row = screen.cursor_row;
    column = screen.cursor_column;
}

void bios_write_char_attr(uint8_t page, uint8_t character, uint8_t attribute, uint16_t count) {
    if (page != 0) return;
    int cell = screen.cursor_row * screen.columns + screen.cursor_column;
    int end = std::min(cell + static_cast<int>(count), cell_count());
    for (; cell < end; ++cell) {
        uint8_t* at = &screen.cells[cell * 2];
        // What the cell already shows is no change.
        if (at[0] == character && at[1] == attribute) continue;
        at[0] = character;
        at[1] = attribute;
        screen.refresh_noted = true;
    }
}

void bios_set_all_palette(const uint8_t* registers) {
    std::memcpy(screen.palette, registers, sizeof screen.palette);
    screen.refresh_noted = true;
}

void bios_set_blink(uint8_t bl) {
    screen.blink = bl != 0;
    screen.refresh_noted = true;
}

void bios_get_all_palette(uint8_t* registers) {
    std::memcpy(registers, screen.palette, sizeof screen.palette);
}

void bios_get_video_buffer() {
    // The host's buffer has one place: the answer is the default buffer.
}

void text_put_cell(uint16_t cell, uint8_t character, uint8_t attribute) {
    text_fill_cells(cell, character, attribute, 1);
}

void text_put_cells(uint16_t cell, const char* characters, uint8_t attribute, uint16_t count) {
    uint8_t* at = cells_from(cell, count);
    for (uint16_t i = 0; i < count; ++i) {
        at[i * 2] = static_cast<uint8_t>(characters[i]);
        at[i * 2 + 1] = attribute;
    }
}

void text_fill_cells(uint16_t cell, uint8_t character, uint8_t attribute, uint16_t count) {
    uint8_t* at = cells_from(cell, count);
    for (uint16_t i = 0; i < count; ++i) {
        at[i * 2] = character;
        at[i * 2 + 1] = attribute;
    }
}

void bios_refresh_cells(uint16_t cell, uint16_t count) {
    (void)cell;
    if (count != 0) screen.refresh_noted = true;
}

uint16_t bios_get_shift_status_line() {
    return screen.shift_status_line;
}

/*
 * Draws text, lines and frames and controls the cursor and palette, all from one record of the
 * display. query_display has to fill that record first, since cell numbers, clipping, the BIOS
 * page and the choice of frame characters depend on it. Text and horizontal runs are clipped,
 * written to the text buffer and then refreshed as the same run of cells. Frame corners and
 * vertical sides go through the BIOS instead, which moves the cursor.
 */
#include "screen/video.h"

#include <cstring>

#include "platform/dos.h"
#include "platform/pc.h"

namespace {

// The video layer's own record of the display, filled by query_display and
// read by every other operation here; the program keeps what it needs of
// it from query_display's outputs.
uint8_t video_mode = 0;
uint16_t video_columns = 80;
uint8_t video_page = 0;
// Also the clipping limit: when a status line takes the bottom row, this is one less than the BIOS
// count, which keeps clipped writes off it.
uint16_t video_rows = 25;
uint16_t status_line_value = 0;
uint16_t dbcs_mode = 0;
uint16_t user_cursor_shape = 0x0607;

constexpr int spaces_length = 254;
constexpr char spaces[spaces_length + 1] =
    "                                                                                                    "
    "                                                                                                    "
    "                                                      ";
static_assert(sizeof spaces == spaces_length + 1);

constexpr uint8_t rows_byte = 0x84;  // BIOS data area: rows minus one
// Bit 5 of the start-line byte makes the BIOS hide the cursor.
constexpr uint16_t cursor_off = 0x2000;

// The pieces draw_frame and draw_hline use, by mode.
struct frame_set {
    // Both tables below are filled by position, so a change of order here must be made in them
    // too.
    uint8_t top_left, top_right, bottom_left, bottom_right, vertical, horizontal, left_end, right_end;
};
constexpr frame_set normal_frame = {0xC9, 0xBB, 0xC8, 0xBC, 0xBA, 0xCD, 0xCC, 0xB9};
constexpr frame_set dbcs_frame = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x19, 0x17};

const frame_set& frame_characters() {
    return dbcs_mode == 1 ? dbcs_frame : normal_frame;
}

// The DOS table holds pairs of range bounds closed by two zero bytes, so one that starts with two
// zeros has no lead bytes.
bool has_dbcs_lead_bytes() {
    const uint8_t* table = dos_get_dbcs_table();
    return table != nullptr && (table[0] != 0 || table[1] != 0);
}

// Where a run of count cells from (column, row) may be written without
// leaving the screen; gives the number of cells that fit.
int cells_inside_screen(int column, int row, int count) {
    // Only the end of the screen clips a run; one that passes the right edge goes on in the next
    // row. On 80 by 25, 20 cells from column 70, row 24 start at 1990 of 2000, so 10 fit.
    int first = row * video_columns + column;
    int last = video_columns * video_rows;
    if (first < 0 || first >= last || count <= 0) return 0;
    return count < last - first ? count : last - first;
}

// Called only after cells_inside_screen has accepted the start, so the number fits 16 bits: at
// most 255 columns by 256 rows.
uint16_t cell_number(int column, int row) {
    return static_cast<uint16_t>(row * video_columns + column);
}

// A direct write of one character repeated, refreshed as one run.
void put_run(int column, int row, uint8_t attribute, uint8_t character, int count) {
    count = cells_inside_screen(column, row, count);
    if (count == 0) return;
    uint16_t cell = cell_number(column, row);
    text_fill_cells(cell, character, attribute, static_cast<uint16_t>(count));
    bios_refresh_cells(cell, static_cast<uint16_t>(count));
}

// One cell through the BIOS, as frame corners and edges are written.
void bios_cell(int column, int row, uint8_t attribute, uint8_t character) {
    // The BIOS writes at the cursor, so the cursor must be moved first and stays on this cell.
    // Nothing is clipped here.
    set_cursor_pos(column, row);
    bios_write_char_attr(video_page, character, attribute, 1);
}

void bios_column(int column, int top, int bottom, uint8_t attribute, uint8_t character) {
    for (int row = top; row <= bottom; ++row)
        bios_cell(column, row, attribute, character);
}

}  // namespace

uint8_t query_display(uint16_t& columns, uint16_t& rows, uint16_t& status_line, uint16_t& dbcs_flag,
                      uint16_t country_mode) {
    uint8_t bios_columns = 0;
    bios_get_video_mode(video_mode, bios_columns, video_page);
    video_columns = bios_columns;
    video_rows = static_cast<uint16_t>(bios_data_area_byte(rows_byte) + 1);

    // Cleared on each call, so that a repeated query does not keep an earlier double-byte result.
    dbcs_mode = 0;
    status_line_value = 0;
    if (country_mode != 0 && has_dbcs_lead_bytes()) {
        dbcs_mode = 1;
        uint16_t bx = bios_get_shift_status_line() & 0x00FF;
        if (bx == 0) --video_rows;  // the bottom row is the driver's status line
        status_line_value = bx;
    }

    uint8_t row = 0, column = 0;
    // This shape is what show_cursor and set_cursor_shape restore, so the query belongs before the
    // program changes the cursor.
    bios_get_cursor(video_page, user_cursor_shape, row, column);
    bios_get_video_buffer();

    columns = video_columns;
    rows = video_rows;
    status_line = status_line_value;
    dbcs_flag = dbcs_mode;
    return video_mode;
}

const char* spaces_of(int n) {
    if (n < 0) n = 0;
    if (n > spaces_length) n = spaces_length;
    // Points into the tail of the string, so the result ends at its NUL: n = 3 starts at index
    // 251. For 0 it is the empty text, which put_text skips.
    return spaces + (spaces_length - n);
}

void put_cells(int column, int row, uint8_t attribute, const char* text, int count) {
    count = cells_inside_screen(column, row, count);
    if (count == 0) return;
    uint16_t cell = cell_number(column, row);
    text_put_cells(cell, text, attribute, static_cast<uint16_t>(count));
    bios_refresh_cells(cell, static_cast<uint16_t>(count));
}

void put_text(int column, int row, uint8_t attribute, const char* text, int place_cursor) {
    int count = static_cast<int>(std::strlen(text));
    if (count == 0) return;
    put_cells(column, row, attribute, text, count);
    if (place_cursor != 0) {
        // Counting in cells carries the cursor over the row end: 15 characters from column 70, row
        // 3 on 80 columns give 325, which is column 5, row 4.
        int position = row * video_columns + column + count;
        set_cursor_pos(position % video_columns, position / video_columns);
    }
}

void draw_hline(int left, int row, int right, uint8_t attribute, int ends) {
    const frame_set& f = frame_characters();
    // Counts both end cells, so each end piece takes one from the horizontal run. A run left with
    // no cells is dropped by put_run.
    int count = right - left + 1;
    switch (ends) {
        case hline_ends::left:
            put_run(left, row, attribute, f.left_end, 1);
            put_run(left + 1, row, attribute, f.horizontal, count - 1);
            break;
        case hline_ends::right:
            put_run(left, row, attribute, f.horizontal, count - 1);
            put_run(right, row, attribute, f.right_end, 1);
            break;
        case hline_ends::both:
            put_run(left, row, attribute, f.left_end, 1);
            put_run(left + 1, row, attribute, f.horizontal, count - 2);
            put_run(right, row, attribute, f.right_end, 1);
            break;
        default:
            put_run(left, row, attribute, f.horizontal, count);
    }
}

// Leaves the inside untouched and the cursor on the bottom right corner, so a caller that needs
// the cursor elsewhere must set it afterwards.
void draw_frame(int left, int top, int right, int bottom, uint8_t attribute) {
    const frame_set& f = frame_characters();
    int inner_width = right - left - 1;
    bios_cell(left, top, attribute, f.top_left);
    bios_column(left, top + 1, bottom - 1, attribute, f.vertical);
    bios_cell(left, bottom, attribute, f.bottom_left);
    put_run(left + 1, bottom, attribute, f.horizontal, inner_width);
    put_run(left + 1, top, attribute, f.horizontal, inner_width);
    bios_cell(right, top, attribute, f.top_right);
    bios_column(right, top + 1, bottom - 1, attribute, f.vertical);
    bios_cell(right, bottom, attribute, f.bottom_right);
}

void set_cursor_pos(int column, int row) {
    // The BIOS call takes the row before the column, the reverse of this function.
    bios_set_cursor_position(video_page, static_cast<uint8_t>(row), static_cast<uint8_t>(column));
}

void set_cursor_shape(int tall) {
    if (tall == 0) {
        bios_set_cursor_type(user_cursor_shape);
        return;
    }
    // Halving the start line makes the cursor begin higher while the end line stays: 0x0607
    // becomes 0x0307.
    uint16_t start = (user_cursor_shape >> 8) >> 1;
    bios_set_cursor_type(static_cast<uint16_t>((start << 8) | (user_cursor_shape & 0x00FF)));
}

void show_cursor(int visible) {
    if (visible == 0) {
        bios_set_cursor_type(cursor_off);
        return;
    }
    // Showing the cursor also ends the taller shape, and its position is read and set again
    // unchanged.
    bios_set_cursor_type(user_cursor_shape);
    uint16_t shape = 0;
    uint8_t row = 0, column = 0;
    bios_get_cursor(video_page, shape, row, column);
    bios_set_cursor_position(video_page, row, column);
}

void palette_io(int write, uint8_t* buffer) {
    if (write == 0) {
        bios_get_all_palette(buffer);
        return;
    }
    // Double-byte mode leaves the blink setting alone. The buffer must hold 17 bytes for reading
    // as well as writing.
    if (dbcs_mode != 1) bios_set_blink(0);
    bios_set_all_palette(buffer);
}

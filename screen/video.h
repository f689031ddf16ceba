// Text output straight into the text buffer, frames, the cursor and the
// palette: the program's only way to the screen.
#pragma once

#include <cstdint>

// Owns the video layer's record of the display (mode, size, page, DOS/V
// status line, double-byte mode, the user's cursor shape, the text buffer's
// address), private to video.cpp: query_display fills it and hands the
// program the facts it needs through its outputs.

// Finds the text mode, the rows the program may use, whether a double-byte
// DOS/V system is present (only when country_mode is not 0) and where the
// text cells live. Returns the video mode.
uint8_t query_display(uint16_t& columns, uint16_t& rows, uint16_t& status_line, uint16_t& dbcs_flag,
                      uint16_t country_mode);

// The last n of 254 blanks (0 <= n <= 254; larger n give all 254).
const char* spaces_of(int n);

// put_text's place_cursor.
constexpr int keep_cursor = 0;
constexpr int cursor_after = 1;

// Writes a NUL-terminated text, one cell per byte, in one attribute; with
// place_cursor not 0 the cursor then stands after it.
void put_text(int column, int row, uint8_t attribute, const char* text, int place_cursor);
// The same for exactly count bytes, without moving the cursor.
void put_cells(int column, int row, uint8_t attribute, const char* text, int count);

// A frame whose corners are the four given cells.
void draw_frame(int left, int top, int right, int bottom, uint8_t attribute);
// A horizontal line, with or without the end pieces that join a frame.
namespace hline_ends {
constexpr int none = 0;
constexpr int left = 1;
constexpr int right = 2;
constexpr int both = 3;
}  // namespace hline_ends
void draw_hline(int left, int row, int right, uint8_t attribute, int ends);

void set_cursor_pos(int column, int row);
// 0: the user's cursor shape; otherwise the taller one of overwrite mode.
void set_cursor_shape(int tall);
constexpr int cursor_hidden = 0;
constexpr int cursor_shown = 1;
void show_cursor(int visible);
constexpr int palette_read = 0;
constexpr int palette_write = 1;
// Reads (write 0) or writes the 16 palette registers and the overscan
// register; a write also makes attribute bit 7 a bright background.
void palette_io(int write, uint8_t* buffer);

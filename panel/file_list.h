// The entry table shown as pages of columns, in the long or the short
// format, with the cursor bar and its moves. Owns the display mode, the
// page state and list_geometry (written only here); moves cursor_index of
// file_entries.h and reads the entry table, the layout and the settings.
#pragma once

#include <cstdint>

namespace list_format {
constexpr uint16_t long_format = 1;
constexpr uint16_t short_format = 2;
}  // namespace list_format

extern uint16_t display_mode;
extern uint16_t current_page;
extern uint16_t page_size;
extern uint16_t last_page;

struct list_geometry_record {
    uint16_t columns;       // list columns
    uint16_t column_width;  // cells of one column
    uint16_t gap;           // between columns
    uint16_t left;          // left edge of the first column (with the centring offset)
    uint16_t rows;          // rows per column
    uint16_t dot_offset;    // 8, or none in the packed short form
    uint16_t ext_offset;    // 9, or 8 in the packed short form
    bool packed;            // short format of the narrow layout: no dot
    uint16_t size_offset, size_width;
    uint16_t date_offset;
    uint16_t time_offset, time_width;
    uint16_t class_offset;
    uint16_t free_offset, free_width;
    uint16_t bytes_offset;
    uint16_t message_column;
};
extern list_geometry_record list_geometry;

void compute_list_geometry();
void entry_position(int index, int& x, int& y);
uint8_t entry_attribute(int index, int highlight);
// What stands in place of the size for "..", ".", a directory and the
// volume label; nullptr for a file.
const char* entry_tag(int index);
// The highlight of an entry's line: its own colours, or the cursor bar's.
constexpr int no_bar = 0;
constexpr int with_bar = 1;
// draw_cursor_line's allow_page_switch: whether the page turns to show the
// entry.
constexpr int same_page = 0;
constexpr int page_switch = 1;
// draw_page's force: draw only when the entry's page is not the one shown,
// or always.
constexpr int if_other_page = 0;
constexpr int force_redraw = 1;

void draw_entry(int index, int highlight);
// A byte figure and "bytes" in the long format's figure field of entry
// index, in its colours or the bar's.
void put_entry_figure(int index, uint64_t figure, int highlight);
void draw_cursor_line(int index, int allow_page_switch, int highlight);
void draw_page(int index, int force);
void draw_page_numbers();
void clear_list_row(int row);
void clear_list_area();
void clear_message_row();
// The message row blanked, then prefix and text at the message column in
// the background colours; what does not fit the row is cut off.
void show_message(const char* prefix, const char* text);
void toggle_display_mode();
void cursor_to_start();
void cursor_up();
void cursor_down();
void column_left();
void column_right();
void page_forward();
void page_back();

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
// The highlight of an entry's line: its own colours, or the cursor bar's.
enum class bar_choice : uint8_t { no_bar, with_bar };
using enum bar_choice;
uint8_t entry_attribute(int index, bar_choice highlight);
// What stands in place of the size for "..", ".", a directory and the
// volume label; nullptr for a file.
const char* entry_tag(int index);
// draw_cursor_line's page choice: whether the page turns to show the
// entry.
enum class page_choice : uint8_t { same_page, page_switch };
using enum page_choice;
// draw_page's force: draw only when the entry's page is not the one shown,
// or always.
enum class redraw_choice : uint8_t { if_other_page, force_redraw };
using enum redraw_choice;

void draw_entry(int index, bar_choice highlight);
// A byte figure and "bytes" in the long format's figure field of entry
// index, in its colours or the bar's.
void put_entry_figure(int index, uint64_t figure, bar_choice highlight);
void draw_cursor_line(int index, page_choice allow_page_switch, bar_choice highlight);
void draw_page(int index, redraw_choice force);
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

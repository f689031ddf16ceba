// Windows over the file list. They save nothing: closing one blanks the
// rows it covered and draws the list entries of those rows again.
#include "screen/popup.h"

#include "core/layout.h"
#include "panel/file_entries.h"
#include "panel/file_list.h"
#include "screen/keyboard.h"
#include "screen/video.h"
#include "settings/settings_block.h"

int16_t saved_cursor = 0;

namespace {

// The separator row above the list, which the vertical centring counts from.
constexpr int separator_row = 4;
constexpr int menu_width = 30;
constexpr int menu_items = 4;

int window_top(int height) {
    return (screen_layout.rows + separator_row) / 2 - height / 2 - 1;
}

// A 13-row window on a 24-row screen covers the bottom edge of the panel.
void redraw_bottom_edge_if_covered(int height) {
    if (screen_layout.rows == 24 && height == 13) {
        draw_hline(screen_layout.offset + 1, screen_layout.bottom_edge_row, screen_layout.frame_right - 1,
                   attribute_of(settings_block.attr_frame), hline_ends::none);
    }
}

// Every entry of the current page that stands on a list row.
void redraw_list_row(int row) {
    int rows_per_column = screen_layout.list_rows;
    if (rows_per_column <= 0) return;
    int page_end = (current_page + 1) * page_size;
    for (int index = (row - screen_layout.list_top_row) + current_page * page_size;
         index < entry_count && index < page_end; index += rows_per_column)
        draw_entry(index, no_bar);
}

void draw_item(int column, int first_row, int item, const char* const items[menu_items], uint8_t attribute) {
    put_text(column, first_row + item, attribute, items[item], keep_cursor);
}

}  // namespace

void popup_open(int width, int height, int& first_column, int& first_row) {
    int top = window_top(height);
    int bottom = top + height + 1;
    int left = screen_layout.popup_centre_column - width / 2;
    for (int row = top; row <= bottom; ++row)
        put_text(left, row, attribute_of(settings_block.attr_popup_text), spaces_of(width), keep_cursor);
    draw_frame(left - 1, top, left + width, bottom, attribute_of(settings_block.attr_popup_frame));
    show_cursor(cursor_shown);
    first_column = left;
    first_row = top + 1;
}

void popup_close(int height) {
    show_cursor(cursor_hidden);
    int top = window_top(height);
    int bottom = top + height + 1;
    for (int row = top; row <= bottom; ++row)
        clear_list_row(row);
    redraw_bottom_edge_if_covered(height);
    int first = top > screen_layout.list_top_row ? top : screen_layout.list_top_row;
    int last = bottom < screen_layout.list_bottom_row ? bottom : screen_layout.list_bottom_row;
    for (int row = first; row <= last; ++row)
        redraw_list_row(row);
    draw_cursor_line(saved_cursor, page_switch, with_bar);
}

int choice_menu(int height, const menu_header_line* headers, int header_count, int hint_row, int item_column,
                const char* const items[4]) {
    int x = 0;
    int y = 0;
    popup_open(menu_width, height, x, y);
    show_cursor(cursor_hidden);
    for (int i = 0; i < header_count; ++i) {
        const menu_header_line& line = headers[i];
        put_text(x + line.column_offset, y + line.row_offset, line.attribute, line.text, keep_cursor);
    }
    uint8_t text_attribute = attribute_of(settings_block.attr_popup_text);
    put_text(x + 2, y + hint_row, text_attribute, "Use Cursor Key to Change", keep_cursor);
    put_text(x + 2, y + hint_row + 1, text_attribute, "Ret to Go, ESC to Abort", keep_cursor);

    int column = x + item_column;
    int first_item_row = y + hint_row + 3;
    uint8_t item_attribute = attribute_of(settings_block.attr_popup_item);
    uint8_t select_attribute = attribute_of(settings_block.attr_popup_select);
    for (int item = 0; item < menu_items; ++item)
        draw_item(column, first_item_row, item, items, item_attribute);

    int selected = 0;
    uint16_t key_code = 0;
    do {
        draw_item(column, first_item_row, selected, items, select_attribute);
        uint16_t extended = 0;
        uint16_t shift_flags = 0;
        key_code = poll_key(extended, shift_flags);
        int next = selected;
        if (key_code == key::up || key_code == key::ctrl_e) next = (selected + menu_items - 1) % menu_items;
        if (key_code == key::down || key_code == key::ctrl_x) next = (selected + 1) % menu_items;
        if (next != selected) {
            draw_item(column, first_item_row, selected, items, item_attribute);
            selected = next;
        }
    } while (key_code != key::enter && key_code != key::esc);
    popup_close(height);
    return key_code == key::esc ? -1 : selected;
}

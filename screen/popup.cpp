// Windows over the file list. They save nothing: closing one hands the
// rows it covered to the repaint the panel registered.
#include "screen/popup.h"

#include "screen/keyboard.h"
#include "screen/screen_layout.h"
#include "screen/video.h"
#include "settings/settings_block.h"

// popup_close passes this on without resetting it, so a value set for one window still counts at
// the next close.
int16_t saved_cursor = 0;

namespace {
// While this is null, popup_close leaves the window's cells on the screen.
covered_rows_repaint registered_repaint = nullptr;
}  // namespace

void set_popup_repaint(covered_rows_repaint repaint) {
    registered_repaint = repaint;
}

namespace {

int open_last_column = -1;

// The separator row above the list, which the vertical centring counts from.
constexpr int separator_row = 4;
constexpr int menu_width = 30;
constexpr int menu_items = 4;

// Gives the row of the top frame line; height counts the inner rows only. With 25 rows and height
// 8 it is 14 - 4 - 1 = 9, so the inside is rows 10 to 17 and the bottom line is row 18.
int window_top(int height) {
    return (screen_layout.rows + separator_row) / 2 - height / 2 - 1;
}

void draw_item(int column, int first_row, int item, const char* const items[menu_items], uint8_t attribute) {
    put_text(column, first_row + item, attribute, items[item], keep_cursor);
}

}  // namespace

// The blanks also cover the top and bottom rows, so the frame has to be drawn after them. With
// centre column 40 and width 30 the inside is columns 25 to 54 and the sides stand at 24 and 55.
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
    open_last_column = left + width - 1;
}

int popup_last_column() {
    return open_last_column;
}

// height must be the one given to popup_open, because the covered rows are worked out again from
// it.
void popup_close(int height) {
    open_last_column = -1;
    show_cursor(cursor_hidden);
    int top = window_top(height);
    if (registered_repaint != nullptr) registered_repaint(top, top + height + 1, saved_cursor);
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
    // The items take rows hint_row + 3 to hint_row + 6, so height must be at least hint_row + 7 to
    // keep them inside the frame.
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
        // Adding menu_items first keeps the remainder from going negative: up from item 0 gives 3
        // % 4 = 3.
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

// Framed windows over the file list, and the four-line choice menu. Owns
// saved_cursor; knows nothing of the list: what a closed window covered is
// drawn again by the repaint the panel registers.
#pragma once

#include <cstdint>

// The entry that popup_close has drawn highlighted; bar_entry for the one
// under the bar.
extern int16_t saved_cursor;
constexpr int16_t bar_entry = -1;

// Draws rows top to bottom (a closed window's, frame included) as they
// were under it, with the entry highlighted (saved_cursor) in the bar.
using covered_rows_repaint = void (*)(int top, int bottom, int16_t highlighted);
void set_popup_repaint(covered_rows_repaint repaint);

void popup_open(int width, int height, int& first_column, int& first_row);
void popup_close(int height);
// The last column inside the open window, or -1 when none is open: what is
// written in a window must end there.
int popup_last_column();

struct menu_header_line {
    int row_offset;
    int column_offset;
    uint8_t attribute;
    const char* text;
};
// The chosen item 0 to 3, or -1 after Esc.
int choice_menu(int height, const menu_header_line* headers, int header_count, int hint_row, int item_column,
                const char* const items[4]);

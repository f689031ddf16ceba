// Framed windows over the file list, and the four-line choice menu. Owns
// saved_cursor; reads the layout and the list's page to repaint what a
// window covered.
#pragma once

#include <cstdint>

// The entry that popup_close draws highlighted.
extern int16_t saved_cursor;

void popup_open(int width, int height, int& first_column, int& first_row);
void popup_close(int height);

struct menu_header_line {
    int row_offset;
    int column_offset;
    uint8_t attribute;
    const char* text;
};
// The chosen item 0 to 3, or -1 after Esc.
int choice_menu(int height, const menu_header_line* headers, int header_count, int hint_row, int item_column,
                const char* const items[4]);

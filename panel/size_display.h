// The figures that commands show over the list: the size or free space in
// the cursor line (F9 and its neighbours), the free space of each drive
// entry, and the destination note on the frame.
#pragma once

#include <cstdint>

// Owned here. drive_free_shown: whether drive entries show their free
// bytes. size_shown: which figure stands in the cursor line, 0 none,
// 1 a size, 2 free bytes.
extern uint16_t drive_free_shown;
extern uint16_t size_shown;

// show_size's and show_drive_free's first: find the figure and show it in
// the cursor line, or only draw the one found before again.
constexpr int redraw_figure = 0;
constexpr int new_figure = 1;
void show_size(int first);
void show_drive_free(int first);
void toggle_drive_free();
void refresh_free(const char* path);
void show_destination_free(const char* path);
void clear_destination_free();
// draw_cursor_line's last step: when the line drawn holds the size figure,
// it is written there again in the line's normal colours, bar or no bar,
// and then no longer counts as on show.
void redraw_size_figure(int index);

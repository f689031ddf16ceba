/*
 * Repaints the rows top to bottom in layers. Blanking comes first, since it would wipe whatever
 * was drawn before it; the frame edge and the entries follow, and the bar goes on last, over
 * entries drawn without it.
 */
#include "panel/covered_rows.h"

#include "panel/file_entries.h"
#include "panel/file_list.h"
#include "screen/popup.h"
#include "screen/screen_layout.h"
#include "screen/video.h"
#include "settings/settings_block.h"

namespace {

// A 13-row window on a 24-row screen covers the bottom edge of the panel.
void redraw_bottom_edge_if_covered(int top, int bottom) {
    if (top <= screen_layout.bottom_edge_row && bottom >= screen_layout.bottom_edge_row) {
        draw_hline(screen_layout.offset + 1, screen_layout.bottom_edge_row, screen_layout.frame_right - 1,
                   attribute_of(settings_block.attr_frame), hline_ends::none);
    }
}

// Every entry of the current page that stands on a list row.
void redraw_list_row(int row) {
    int rows_per_column = screen_layout.list_rows;
    // A step of 0 would keep the loop below from ending.
    if (rows_per_column <= 0) return;
    int page_end = (current_page + 1) * page_size;
    // With 20 list rows, a page size of 60 and current_page 1, the fourth list row starts at 3 +
    // 60 = 63, then takes 83 and 103; 123 is past page_end, 120.
    for (int index = (row - screen_layout.list_top_row) + current_page * page_size;
         index < entry_count && index < page_end; index += rows_per_column)
        draw_entry(index, no_bar);
}

}  // namespace

void repaint_covered_rows(int top, int bottom, int16_t highlighted) {
    for (int row = top; row <= bottom; ++row)
        clear_list_row(row);
    redraw_bottom_edge_if_covered(top, bottom);
    // Clamped to the list, since a row above it would give a negative index on page 0.
    int first = top > screen_layout.list_top_row ? top : screen_layout.list_top_row;
    int last = bottom < screen_layout.list_bottom_row ? bottom : screen_layout.list_bottom_row;
    for (int row = first; row <= last; ++row)
        redraw_list_row(row);
    draw_cursor_line(highlighted == bar_entry ? cursor_index : highlighted, page_switch, with_bar);
}

// The fixed places of the screen for the text mode's width: which of the
// three layouts is in force and where each element of the panel stands.
// Everything that draws reads it; the panel's layout (panel/layout.h)
// computes it and is its only writer.
#pragma once

#include <cstdint>

namespace layout_kind {
constexpr uint16_t narrow = 0;  // up to 98 columns, panel 80 wide
constexpr uint16_t medium = 1;  // 99 to 127 columns, panel 100 wide
constexpr uint16_t wide = 2;    // 128 columns and more, panel 128 wide
}  // namespace layout_kind

// Columns include the centring offset; a column of 0 for an element that
// the layout does not show means "not shown" (its width is 0 as well).
struct screen_layout_record {
    uint16_t kind;
    uint16_t offset;  // (columns - panel width) / 2
    uint16_t rows;    // R, as query_display reported it

    // Rows.
    uint16_t list_top_row;     // 5
    uint16_t list_bottom_row;  // R - 4
    uint16_t list_rows;        // R - 8 rows per list column
    uint16_t bottom_edge_row;  // R - 3
    uint16_t message_row;      // R - 2
    uint16_t label_row;        // R - 1

    // Frame and title rows.
    uint16_t frame_left;
    uint16_t frame_right;
    uint16_t banner_column;
    uint16_t date_column, date_row;
    uint16_t time_column, time_row;
    uint16_t hint_column;

    // Information rows 1 to 3.
    uint16_t total_label_column, total_value_column;
    uint16_t free_label_column, free_value_column;
    uint16_t used_label_column, used_value_column;
    uint16_t cluster_label_column, cluster_value_column, cluster_value_width;
    uint16_t marked_label_column, marked_value_column;
    uint16_t date_label_column;  // wide only
    uint16_t path_label_column, path_value_column;
    uint16_t local_label_column, local_value_column;  // not narrow
    uint16_t bytes_label_column, bytes_value_column;
    uint16_t time_label_column;  // wide only
    uint16_t file_label_column, file_value_column;
    uint16_t file_class_label_column, file_class_value_column, file_class_value_width;  // not narrow
    uint16_t mask_label_column, mask_value_column;

    // Page display: row 4, or row 3 in the wide layout.
    uint16_t page_row;
    uint16_t page_label_column;
    uint16_t page_separator_column;
    uint16_t page_number_column;
    uint16_t page_count_column;

    uint16_t blank_panel_column, blank_panel_width;  // wide only
    uint16_t note_column, note_value_column;         // destination free-space note
    uint16_t key_label_column[12];
    uint16_t sort_indicator_column;
    uint16_t popup_centre_column;
};
extern screen_layout_record screen_layout;

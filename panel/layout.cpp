// The three layouts of the screen and the drawing of the key-label row and
// the mask field.
#include "panel/layout.h"

#include "core/core_state.h"
#include "panel/file_entries.h"
#include "panel/sort.h"
#include "screen/video.h"
#include "settings/settings_block.h"

// Picks one of three column tables by the screen's width, shifts it to the centre and stores the
// result in one shared record, which the drawing functions below read. find_screen_layout takes
// the size from the display and then has compute_layout fill the record; until that has run once
// every position is 0, so it has to come before any drawing. The key-label row shows twelve labels
// from the settings block, or the twelve lower ones under Shift. The mask field shows either the
// wild card or one of the upper labels, right-aligned.
screen_layout_record screen_layout = {};

namespace {

// The columns of one layout before the centring offset. An element the
// layout does not show is left out of its row: column 0, width 0.
struct layout_columns {
    uint16_t panel_width = 0;
    uint16_t frame_right = 0;
    uint16_t banner = 0;
    // Rows are used as they stand; only columns are moved by the centring offset. Date and time
    // share row 0 in the narrow and medium layouts and have rows 1 and 2 in the wide one.
    uint16_t date = 0, date_row = 0;
    uint16_t time = 0, time_row = 0;
    uint16_t hint = 0;
    uint16_t cluster_label = 0, cluster_value = 0, cluster_width = 0;
    uint16_t marked_label = 0, marked_value = 0;
    uint16_t date_label = 0;
    uint16_t local_label = 0, local_value = 0;
    uint16_t bytes_label = 0, bytes_value = 0;
    uint16_t time_label = 0;
    uint16_t file_class_label = 0, file_class_value = 0, file_class_width = 0;
    uint16_t mask_label = 0, mask_value = 0;
    uint16_t page_row = 0, page_label = 0, page_separator = 0, page_number = 0, page_count = 0;
    uint16_t blank_panel = 0, blank_panel_width = 0;
    // Key label i stands at first + pitch * i + group_gap * (i / 4).
    uint16_t first_key = 0, key_pitch = 0, key_group_gap = 0;
    uint16_t sort_indicator = 0;
    uint16_t popup_centre = 0;
};

// compute_layout indexes this table with the result of kind_for, so the order of the entries must
// match the values of layout_kind. Members left out of an entry take their default of 0, which
// marks the element as not shown.
constexpr layout_columns layouts[] = {
    // narrow: up to 99 columns
    {.panel_width = 80,
     .frame_right = 79,
     .banner = 7,
     .date = 58,
     .date_row = 0,
     .time = 68,
     .time_row = 0,
     .hint = 12,
     .marked_label = 61,
     .marked_value = 74,
     .bytes_label = 61,
     .bytes_value = 68,
     .mask_label = 61,
     .mask_value = 67,
     .page_row = 4,
     .page_label = 60,
     .page_separator = 67,
     .page_number = 67,
     .page_count = 72,
     .first_key = 2,
     .key_pitch = 6,
     .key_group_gap = 2,
     .sort_indicator = 78,
     .popup_centre = 40},
    // medium: 100 to 127 columns
    {.panel_width = 100,
     .frame_right = 99,
     .banner = 20,
     .date = 78,
     .date_row = 0,
     .time = 88,
     .time_row = 0,
     .hint = 20,
     .cluster_label = 62,
     .cluster_value = 72,
     .cluster_width = 6,
     .marked_label = 80,
     .marked_value = 93,
     .local_label = 62,
     .local_value = 73,
     .bytes_label = 80,
     .bytes_value = 87,
     .file_class_label = 62,
     .file_class_value = 73,
     .file_class_width = 3,
     .mask_label = 80,
     .mask_value = 86,
     .page_row = 4,
     .page_label = 79,
     .page_separator = 86,
     .page_number = 86,
     .page_count = 91,
     .first_key = 4,
     .key_pitch = 7,
     .key_group_gap = 5,
     .sort_indicator = 98,
     .popup_centre = 50},
    // wide: 128 columns and more
    {.panel_width = 128,
     .frame_right = 127,
     .banner = 35,
     .date = 106,
     .date_row = 1,
     .time = 106,
     .time_row = 2,
     .hint = 40,
     .cluster_label = 62,
     .cluster_value = 72,
     .cluster_width = 6,
     .marked_label = 80,
     .marked_value = 93,
     .date_label = 100,
     .local_label = 62,
     .local_value = 73,
     .bytes_label = 80,
     .bytes_value = 87,
     .time_label = 100,
     .file_class_label = 62,
     .file_class_value = 73,
     .file_class_width = 3,
     .mask_label = 80,
     .mask_value = 86,
     .page_row = 3,
     .page_label = 100,
     .page_separator = 107,
     .page_number = 107,
     .page_count = 112,
     .blank_panel = 115,
     .blank_panel_width = 12,
     .first_key = 6,
     .key_pitch = 8,
     .key_group_gap = 11,
     .sort_indicator = 124,
     .popup_centre = 64},
};

// Tied to the list_rows formula in compute_layout: a list from row 5 to row rows - 4 has rows - 8
// rows. Moving the top means changing that formula too.
constexpr uint16_t list_top_row = 5;
constexpr int label_count = 12;
// The lower labels follow the twelve upper ones in settings_block.key_labels, so lower label i is
// entry 12 + i.
constexpr int lower_row_first = 12;
constexpr int label_cells = 5;
constexpr int mask_field_row = 3;
constexpr int mask_field_cells = 12;
constexpr uint16_t wild_card_selector = 4;

// The medium panel is 100 wide: on 99 columns its right edge would fall
// off the screen, so 99 columns get the narrow panel, centred.
uint16_t kind_for(uint16_t columns) {
    if (columns < 100) return layout_kind::narrow;
    if (columns < 128) return layout_kind::medium;
    return layout_kind::wide;
}

// A label is at most five cells of its six-byte slot.
int label_length(const char* label) {
    int length = 0;
    // The length is tested first, so a label that fills all five cells without a NUL ends the loop
    // before a sixth byte is read.
    while (length < label_cells && label[length] != '\0')
        ++length;
    return length;
}

// Needs a computed screen_layout and an index from 0 to 11. Only the label's own characters are
// written, so a short label leaves the rest of its five cells as they were.
void put_label(int index, const char* label, uint16_t slot) {
    put_cells(screen_layout.key_label_column[index], screen_layout.label_row, attribute_of(slot), label,
              label_length(label));
}

// Appends at most text_size characters of text to buffer, never past
// capacity characters.
int append(char* buffer, int length, int capacity, const char* text, int text_size) {
    // The text may end at its NUL or at text_size, so a fixed-size field without a NUL can be
    // passed. The caller adds the closing NUL and must keep one byte beyond capacity for it.
    for (int i = 0; i < text_size && text[i] != '\0' && length < capacity; ++i)
        buffer[length++] = text[i];
    return length;
}

}  // namespace

void compute_layout() {
    uint16_t kind = kind_for(screen_columns);
    const layout_columns& c = layouts[kind];
    // Computed signed, because a screen narrower than 80 columns gives a negative difference that
    // would wrap to a huge column; it becomes 0 below. Example: 120 columns take the medium panel,
    // (120 - 100) / 2 = 10, so the right edge goes from 99 to 109.
    int offset = (static_cast<int>(screen_columns) - c.panel_width) / 2;
    const uint16_t o = static_cast<uint16_t>(offset > 0 ? offset : 0);
    // Elements the layout does not show keep column 0.
    auto at = [o](uint16_t column) { return static_cast<uint16_t>(column == 0 ? 0 : column + o); };
    const uint16_t rows = screen_rows;

    // The bottom rows are counted up from the last one. With 25 rows the list takes rows 5 to 21,
    // which is 17 rows, then come the edge at 22, the messages at 23 and the labels at 24.
    screen_layout = {
        .kind = kind,
        .offset = o,
        .rows = rows,
        .list_top_row = list_top_row,
        .list_bottom_row = static_cast<uint16_t>(rows - 4),
        .list_rows = static_cast<uint16_t>(rows - 8),
        .bottom_edge_row = static_cast<uint16_t>(rows - 3),
        .message_row = static_cast<uint16_t>(rows - 2),
        .label_row = static_cast<uint16_t>(rows - 1),
        .frame_left = o,
        .frame_right = at(c.frame_right),
        .banner_column = at(c.banner),
        .date_column = at(c.date),
        .date_row = c.date_row,
        .time_column = at(c.time),
        .time_row = c.time_row,
        .hint_column = at(c.hint),
        // The first row's figures, the path and the file stand alike in
        // every layout.
        .total_label_column = at(1),
        .total_value_column = at(9),
        .free_label_column = at(22),
        .free_value_column = at(28),
        .used_label_column = at(41),
        .used_value_column = at(47),
        .cluster_label_column = at(c.cluster_label),
        .cluster_value_column = at(c.cluster_value),
        .cluster_value_width = c.cluster_width,
        .marked_label_column = at(c.marked_label),
        .marked_value_column = at(c.marked_value),
        .date_label_column = at(c.date_label),
        .path_label_column = at(1),
        .path_value_column = at(9),
        .local_label_column = at(c.local_label),
        .local_value_column = at(c.local_value),
        .bytes_label_column = at(c.bytes_label),
        .bytes_value_column = at(c.bytes_value),
        .time_label_column = at(c.time_label),
        .file_label_column = at(1),
        .file_value_column = at(9),
        .file_class_label_column = at(c.file_class_label),
        .file_class_value_column = at(c.file_class_value),
        .file_class_value_width = c.file_class_width,
        .mask_label_column = at(c.mask_label),
        .mask_value_column = at(c.mask_value),
        .page_row = c.page_row,
        .page_label_column = at(c.page_label),
        .page_separator_column = at(c.page_separator),
        .page_number_column = at(c.page_number),
        .page_count_column = at(c.page_count),
        .blank_panel_column = at(c.blank_panel),
        .blank_panel_width = c.blank_panel_width,
        .note_column = at(22),
        .note_value_column = at(35),
        .key_label_column = {},
        .sort_indicator_column = at(c.sort_indicator),
        .popup_centre_column = at(c.popup_centre),
    };
    for (int i = 0; i < label_count; ++i) {
        // The integer division i / 4 adds a gap before the fifth and the ninth label. In the
        // narrow layout label 3 stands at 2 + 18 = 20, label 4 at 2 + 24 + 2 = 28 and label 11 at
        // 2 + 66 + 4 = 72, before the offset.
        screen_layout.key_label_column[i] =
            at(static_cast<uint16_t>(c.first_key + c.key_pitch * i + c.key_group_gap * (i / 4)));
    }
}

void find_screen_layout() {
    // Must come before compute_layout, which works from screen_columns and screen_rows.
    screen_mode = query_display(screen_columns, screen_rows, screen_status_line, screen_dbcs,
                                settings_block.opt_country_mode);
    compute_layout();
}

void draw_key_labels(int highlight) {
    // Only Shift alone shows the lower row; Shift with Ctrl or Alt does not.
    bool lower = is_shift_held();
    for (int i = 0; i < label_count; ++i) {
        const char* label = settings_block.key_labels[lower ? lower_row_first + i : i];
        // The highlight belongs to the upper row only, so no label is active while the lower row
        // shows. A highlight outside 0 to 11 matches none.
        bool active = !lower && i == highlight;
        put_label(i, label, active ? settings_block.attr_key_active : settings_block.attr_key_label);
    }
    if (sort_key != sort_by::none) {
        put_text(screen_layout.sort_indicator_column, screen_layout.label_row,
                 attribute_of(settings_block.attr_file), "S", keep_cursor);
    }
}

void highlight_shift_label(int index) {
    // The range check guards both arrays that index selects from. Any modifier counts here,
    // whereas draw_key_labels switches rows on is_shift_held.
    if (shift_state == 0 || index < 0 || index >= label_count) return;
    put_label(index, settings_block.key_labels[lower_row_first + index], settings_block.attr_key_active);
}

void draw_mask_field() {
    int column = screen_layout.mask_value_column;
    // The whole field is blanked first, since a shorter text would leave the start of a longer
    // earlier one standing to its left.
    put_text(column, mask_field_row, attribute_of(settings_block.attr_background),
             spaces_of(mask_field_cells), keep_cursor);
    char text[mask_field_cells + 1];
    int length = 0;
    // Tested before the label range, because 4 is also a valid label index. A full name of eight
    // characters, the dot and an extension of three fill the twelve cells exactly.
    if (mask_selector == wild_card_selector) {
        length = append(text, length, mask_field_cells, wild_name_mask, sizeof wild_name_mask);
        length = append(text, length, mask_field_cells, ".", 1);
        length = append(text, length, mask_field_cells, wild_ext_mask, sizeof wild_ext_mask);
    } else if (mask_selector < label_count) {
        length =
            append(text, length, mask_field_cells, settings_block.key_labels[mask_selector], label_cells);
    }
    text[length] = '\0';
    // Right-aligned: a text of three characters starts nine cells into the field. A selector that
    // fits neither case leaves the text empty and the field blank.
    put_text(column + mask_field_cells - length, mask_field_row, attribute_of(settings_block.attr_info), text,
             keep_cursor);
}

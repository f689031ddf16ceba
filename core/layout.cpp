// The three layouts of the screen and the drawing of the key-label row and
// the mask field.
#include "core/layout.h"

#include "core/core_state.h"
#include "panel/file_entries.h"
#include "panel/sort.h"
#include "screen/video.h"
#include "settings/settings_block.h"

// All zero until compute_layout fills it, so nothing can be placed before that has run.
screen_layout_record screen_layout = {};

namespace {

// The columns of one layout before the centring offset; 0 where the layout
// does not show the element.
struct layout_columns {
    uint16_t panel_width;
    uint16_t frame_right;
    uint16_t banner;
    // The row members are screen rows and the width members cell counts, so compute_layout copies
    // them without the centring offset.
    uint16_t date, date_row;
    uint16_t time, time_row;
    uint16_t hint;
    uint16_t cluster_label, cluster_value, cluster_width;
    uint16_t marked_label, marked_value;
    uint16_t date_label;
    uint16_t local_label, local_value;
    uint16_t bytes_label, bytes_value;
    uint16_t time_label;
    uint16_t file_class_label, file_class_value, file_class_width;
    uint16_t mask_label, mask_value;
    uint16_t page_row, page_label, page_separator, page_number, page_count;
    uint16_t blank_panel, blank_panel_width;
    // Key label i stands at first + pitch * i + group_gap * (i / 4).
    uint16_t first_key, key_pitch, key_group_gap;
    uint16_t sort_indicator;
    uint16_t popup_centre;
};

// Indexed by the layout_kind value, so the entries must keep its order. The numbers are
// positional: a new member in layout_columns needs its value at the same place in all three
// entries.
constexpr layout_columns layouts[] = {
    // narrow: up to 98 columns
    {80, 79, 7, 58, 0,  68, 0, 12, 0,  0,  0,  61, 74, 0, 0, 0, 61, 68,
     0,  0,  0, 0,  61, 67, 4, 60, 67, 67, 72, 0,  0,  2, 6, 2, 78, 40},
    // medium: 99 to 127 columns
    {100, 99, 20, 78, 0,  88, 0, 20, 62, 72, 6,  80, 93, 0, 62, 73, 80, 87,
     0,   62, 73, 3,  80, 86, 4, 79, 86, 86, 91, 0,  0,  4, 7,  5,  98, 50},
    // wide: 128 columns and more
    {128, 127, 35, 106, 1,  106, 2, 40,  62,  72,  6,   80,  93, 100, 62, 73, 80,  87,
     100, 62,  73, 3,   80, 86,  3, 100, 107, 107, 112, 115, 12, 6,   8,  11, 124, 64},
};

constexpr uint16_t list_top_row = 5;
constexpr int label_count = 12;
constexpr int lower_row_first = 12;
constexpr int label_cells = 5;
constexpr int mask_field_row = 3;
constexpr int mask_field_cells = 12;
constexpr uint16_t no_sorting = 3;
// Shares its number range with the label indexes, so draw_mask_field tests for it before taking
// the selector as a label.
constexpr uint16_t wild_card_selector = 4;

uint16_t kind_for(uint16_t columns) {
    if (columns < 99) return layout_kind::narrow;
    if (columns < 128) return layout_kind::medium;
    return layout_kind::wide;
}

// A label is at most five cells of its six-byte slot.
int label_length(const char* label) {
    int length = 0;
    while (length < label_cells && label[length] != '\0')
        ++length;
    return length;
}

void put_label(int index, const char* label, uint16_t slot) {
    put_cells(screen_layout.key_label_column[index], screen_layout.label_row, attribute_of(slot), label,
              label_length(label));
}

// Appends at most text_size characters of text to buffer, never past
// capacity characters.
int append(char* buffer, int length, int capacity, const char* text, int text_size) {
    // The size is tested before the character is read, so a mask array filled to its last byte
    // needs no NUL.
    for (int i = 0; i < text_size && text[i] != '\0' && length < capacity; ++i)
        buffer[length++] = text[i];
    return length;
}

}  // namespace

// Picks an entry by the screen's columns and shifts its columns by the centring offset. With 132
// columns the wide layout gets (132 - 128) / 2 = 2, which puts its right frame at 127 + 2 = 129.
void compute_layout() {
    screen_layout_record& l = screen_layout;
    l = {};
    l.kind = kind_for(screen_columns);
    const layout_columns& c = layouts[l.kind];
    // Kept signed so that a screen narrower than the panel gives a negative number, which the next
    // line raises to 0: 40 columns give (40 - 80) / 2 = -20.
    int offset = (static_cast<int>(screen_columns) - c.panel_width) / 2;
    const uint16_t o = static_cast<uint16_t>(offset > 0 ? offset : 0);
    // Elements the layout does not show keep column 0.
    auto at = [o](uint16_t column) { return static_cast<uint16_t>(column == 0 ? 0 : column + o); };

    l.offset = o;
    l.rows = screen_rows;
    l.list_top_row = list_top_row;
    // The lower rows are counted from the bottom of the screen. With 25 rows the list runs from
    // row 5 to row 21, which is 25 - 8 = 17 rows; then come the edge at 22, messages at 23 and
    // labels at 24.
    l.list_bottom_row = static_cast<uint16_t>(screen_rows - 4);
    l.list_rows = static_cast<uint16_t>(screen_rows - 8);
    l.bottom_edge_row = static_cast<uint16_t>(screen_rows - 3);
    l.message_row = static_cast<uint16_t>(screen_rows - 2);
    l.label_row = static_cast<uint16_t>(screen_rows - 1);

    // The same in every layout.
    l.frame_left = o;
    // These columns are nonzero, so they can go through at; the left frame stands at column 0,
    // which at would not shift, and therefore takes the offset itself.
    l.total_label_column = at(1);
    l.total_value_column = at(9);
    l.free_label_column = at(22);
    l.free_value_column = at(28);
    l.used_label_column = at(41);
    l.used_value_column = at(47);
    l.path_label_column = at(1);
    l.path_value_column = at(9);
    l.file_label_column = at(1);
    l.file_value_column = at(9);
    l.note_column = at(22);
    l.note_value_column = at(35);

    // The layout's own.
    l.frame_right = at(c.frame_right);
    l.banner_column = at(c.banner);
    l.date_column = at(c.date);
    l.date_row = c.date_row;
    l.time_column = at(c.time);
    l.time_row = c.time_row;
    l.hint_column = at(c.hint);
    l.cluster_label_column = at(c.cluster_label);
    l.cluster_value_column = at(c.cluster_value);
    l.cluster_value_width = c.cluster_width;
    l.marked_label_column = at(c.marked_label);
    l.marked_value_column = at(c.marked_value);
    l.date_label_column = at(c.date_label);
    l.local_label_column = at(c.local_label);
    l.local_value_column = at(c.local_value);
    l.bytes_label_column = at(c.bytes_label);
    l.bytes_value_column = at(c.bytes_value);
    l.time_label_column = at(c.time_label);
    l.file_class_label_column = at(c.file_class_label);
    l.file_class_value_column = at(c.file_class_value);
    l.file_class_value_width = c.file_class_width;
    l.mask_label_column = at(c.mask_label);
    l.mask_value_column = at(c.mask_value);
    l.page_row = c.page_row;
    l.page_label_column = at(c.page_label);
    l.page_separator_column = at(c.page_separator);
    l.page_number_column = at(c.page_number);
    l.page_count_column = at(c.page_count);
    l.blank_panel_column = at(c.blank_panel);
    l.blank_panel_width = c.blank_panel_width;
    // In the wide layout label 3 stands at 6 + 8 * 3 = 30 and label 4 at 6 + 8 * 4 + 11 = 49: the
    // gap comes after every fourth label.
    for (int i = 0; i < label_count; ++i) {
        l.key_label_column[i] =
            at(static_cast<uint16_t>(c.first_key + c.key_pitch * i + c.key_group_gap * (i / 4)));
    }
    l.sort_indicator_column = at(c.sort_indicator);
    l.popup_centre_column = at(c.popup_centre);
}

// The query comes first because compute_layout works from screen_columns and screen_rows.
void find_screen_layout() {
    screen_mode = query_display(screen_columns, screen_rows, screen_status_line, screen_dbcs,
                                settings_block.opt_country_mode);
    compute_layout();
}

// The highlight counts labels of the upper row, so none is lit while the lower row shows, nor for
// an index outside 0 to 11.
void draw_key_labels(int highlight) {
    // Only Shift alone shows the lower row; Shift with Ctrl or Alt does not.
    bool lower = is_shift_held();
    for (int i = 0; i < label_count; ++i) {
        const char* label = settings_block.key_labels[lower ? lower_row_first + i : i];
        bool active = !lower && i == highlight;
        put_label(i, label, active ? settings_block.attr_key_active : settings_block.attr_key_label);
    }
    if (sort_key != no_sorting) {
        put_text(screen_layout.sort_indicator_column, screen_layout.label_row,
                 attribute_of(settings_block.attr_file), "S", 0);
    }
}

// Lights one label of the lower row. The next pass of the main loop calls draw_key_labels, which
// draws it plain again if Shift is still held.
void highlight_shift_label(int index) {
    if (shift_state == 0 || index < 0 || index >= label_count) return;
    put_label(index, settings_block.key_labels[lower_row_first + index], settings_block.attr_key_active);
}

void draw_mask_field() {
    // All twelve cells are blanked first, since a short text would leave part of a longer one
    // standing.
    int column = screen_layout.mask_value_column;
    put_text(column, mask_field_row, attribute_of(settings_block.attr_background),
             spaces_of(mask_field_cells), 0);
    char text[mask_field_cells + 1];
    int length = 0;
    // The wild card selector shows its name and extension masks joined by a dot; another selector
    // below 12 shows its key label, and one of 12 or more leaves the field blank.
    if (mask_selector == wild_card_selector) {
        length = append(text, length, mask_field_cells, wild_name_mask, sizeof wild_name_mask);
        length = append(text, length, mask_field_cells, ".", 1);
        length = append(text, length, mask_field_cells, wild_ext_mask, sizeof wild_ext_mask);
    } else if (mask_selector < label_count) {
        length =
            append(text, length, mask_field_cells, settings_block.key_labels[mask_selector], label_cells);
    }
    text[length] = '\0';
    // Right-aligned: a text of 5 characters starts 7 cells into the field and ends in its last
    // cell.
    put_text(column + mask_field_cells - length, mask_field_row, attribute_of(settings_block.attr_info), text,
             0);
}

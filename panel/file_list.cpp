// The list: pages of columns filled top to bottom, then left to right; the
// cursor bar is the entry's colour with its two halves exchanged.
#include "panel/file_list.h"

#include <cstring>

#include "core/core_state.h"
#include "errors/error_codes.h"
#include "panel/disk_info.h"
#include "panel/file_entries.h"
#include "panel/info_area.h"
#include "panel/layout.h"
#include "panel/long_name_line.h"
#include "panel/marks.h"
#include "panel/paths.h"
#include "panel/size_display.h"
#include "screen/keyboard.h"
#include "screen/number_output.h"
#include "screen/speaker.h"
#include "screen/video.h"
#include "settings/settings_block.h"

uint16_t display_mode = list_format::long_format;
uint16_t current_page = 0;
// It starts at 1, not 0, because page_of and entry_position divide by it and may run before
// compute_list_geometry has set the real value.
uint16_t page_size = 1;
uint16_t last_page = 0;
list_geometry_record list_geometry = {};

namespace {

// One layout's list: its columns in the long and the short format, and
// where the fields stand inside an entry of the long format.
struct list_shape {
    uint16_t columns = 0, width = 0, gap = 0;
};
// Every offset counts cells from the left edge of an entry. A field has to end within
// long_list.width, since draw_cursor_line blanks just that many cells: in the narrow layout the
// time takes 32 + 5 = 37, exactly the column's width.
struct layout_columns {
    list_shape long_list, short_list;
    uint16_t left = 0;
    uint16_t size_offset = 0, size_width = 0;
    uint16_t date_offset = 0;
    uint16_t time_offset = 0, time_width = 0;
    uint16_t class_offset = 0;
    uint16_t free_offset = 0, free_width = 0;
    uint16_t bytes_offset = 0;
};
// compute_list_geometry indexes this table with the layout kind, so the order of the rows must
// follow the values of layout_kind.
constexpr layout_columns layouts[3] = {
    // narrow
    {.long_list = {.columns = 2, .width = 37, .gap = 2},
     .short_list = {.columns = 6, .width = 11, .gap = 2},
     .left = 3,
     .size_offset = 12,
     .size_width = 9,
     .date_offset = 23,
     .time_offset = 32,
     .time_width = 5,
     .class_offset = 12,
     .free_offset = 21,
     .free_width = 10,
     .bytes_offset = 32},
    // medium
    {.long_list = {.columns = 2, .width = 44, .gap = 5},
     .short_list = {.columns = 6, .width = 12, .gap = 4},
     .left = 4,
     .size_offset = 13,
     .size_width = 10,
     .date_offset = 26,
     .time_offset = 36,
     .time_width = 8,
     .class_offset = 14,
     .free_offset = 23,
     .free_width = 11,
     .bytes_offset = 36},
    // wide
    {.long_list = {.columns = 3, .width = 39, .gap = 3},
     .short_list = {.columns = 9, .width = 12, .gap = 2},
     .left = 3,
     .size_offset = 12,
     .size_width = 10,
     .date_offset = 25,
     .time_offset = 34,
     .time_width = 5,
     .class_offset = 13,
     .free_offset = 22,
     .free_width = 11,
     .bytes_offset = 34},
};

constexpr uint16_t dot_offset = 8;
constexpr uint16_t ext_offset = 9;
constexpr uint16_t packed_ext_offset = 8;

// Exchanges foreground and background: 17h gives 170h | 01h, and the cast drops the bits above the
// byte, leaving 71h.
uint8_t swap_halves(uint8_t attribute) {
    return static_cast<uint8_t>((attribute << 4) | (attribute >> 4));
}

// Never returns less than 1, because entry_position divides by the result.
int rows_per_column() {
    return list_geometry.rows > 0 ? list_geometry.rows : 1;
}

uint16_t page_of(int index) {
    return static_cast<uint16_t>(index / page_size);
}

// Pages count from 0, so the page of the last entry is taken rather than entry_count / page_size:
// 80 entries at 40 a page end on page 1, not 2.
void update_last_page() {
    last_page = entry_count > 0 ? page_of(entry_count - 1) : 0;
}

// The dot and the extension stand at fixed cells whatever the length of the name, so extensions
// line up down a column. The packed form has no cell for a dot and starts the extension directly
// at cell 8.
void draw_name(const file_entry& e, int x, int y, uint8_t a) {
    put_text(x, y, a, e.name, keep_cursor);
    if (e.ext[0] == '\0') return;
    if (!list_geometry.packed) put_cells(x + list_geometry.dot_offset, y, a, ".", 1);
    put_text(x + list_geometry.ext_offset, y, a, e.ext, keep_cursor);
}

void put_line_figure(uint64_t figure, int x, int y, uint8_t a) {
    put_free_figure(figure, list_geometry.free_width, x + list_geometry.free_offset, y, a);
    put_text(x + list_geometry.bytes_offset, y, a, "bytes", keep_cursor);
}

void draw_drive_fields(int index, int x, int y, uint8_t a) {
    put_text(x + list_geometry.class_offset, y, a, drive_class_names[drive_class_at(index)], keep_cursor);
    // With drive_free_shown set, each drive line drawn in the long format queries its drive again,
    // so redrawing a page of drives asks for all those shown.
    if (drive_free_shown == 0) return;
    // Drawing must not disturb the error of the command that is drawing.
    int16_t kept_error = error_code;
    disk_info(static_cast<char>(entry_table[index].name[0]), only_query);
    error_code = kept_error;
    put_line_figure(disk_query.free, x, y, a);
}

void draw_file_fields(int index, int x, int y, uint8_t a) {
    const file_entry& e = entry_table[index];
    const char* tag = entry_tag(index);
    if (tag != nullptr) {
        put_text(x + list_geometry.size_offset, y, a, tag, keep_cursor);
    } else {
        put_size_figure(e.size, list_geometry.size_width, x + list_geometry.size_offset, y, a);
    }
    put_dos_date(e.date, x + list_geometry.date_offset, y, a);
    put_dos_time(e.time, list_geometry.time_width, x + list_geometry.time_offset, y, a);
}

// The current drive's entry: where the page moves land on the first page.
int16_t current_drive_entry() {
    // The slot in the drive table serves directly as an entry index, because file_entries.cpp
    // keeps one pair per drive entry, in the same order.
    return static_cast<int16_t>(find_drive_slot(current_drive[0]));
}

// The old line must lose its bar before the new one gets it: both calls also rewrite the File line
// through show_cursor_details, and the last one has to be for the new entry. The first call does
// nothing if the old entry's page is not shown; the second turns the page when needed.
void move_cursor_to(int index) {
    draw_cursor_line(cursor_index, same_page, no_bar);
    cursor_index = static_cast<int16_t>(index);
    draw_cursor_line(cursor_index, page_switch, with_bar);
}

}  // namespace

// The parent and current kinds are compared as whole values because they are numbers, not sets of
// DOS bits. Each tag is nine cells long, the size field of the narrow layout. A drive entry also
// gets nullptr, so callers tell drives apart by index first.
const char* entry_tag(int index) {
    uint8_t kind = entry_table[index].attr;
    if (kind == entry_kind::parent) return "<mother> ";
    if (kind == entry_kind::current) return " <child> ";
    if ((kind & dos_attr::directory) != 0) return " < dir > ";
    if ((kind & dos_attr::volume_label) != 0) return " <label> ";
    return nullptr;
}

// Must run again whenever the layout or the display mode changes, since the drawing code takes its
// positions from list_geometry. An unknown layout kind falls back to narrow, and a mode other than
// short_format counts as long.
void compute_list_geometry() {
    uint16_t kind = screen_layout.kind <= layout_kind::wide ? screen_layout.kind : layout_kind::narrow;
    const layout_columns& l = layouts[kind];
    bool is_long = display_mode != list_format::short_format;
    const list_shape& shape = is_long ? l.long_list : l.short_list;
    bool packed = !is_long && kind == layout_kind::narrow;
    auto left = static_cast<uint16_t>(l.left + screen_layout.offset);
    list_geometry = {
        .columns = shape.columns,
        .column_width = shape.width,
        .gap = shape.gap,
        .left = left,
        .rows = screen_layout.list_rows,
        .dot_offset = dot_offset,
        .ext_offset = packed ? packed_ext_offset : ext_offset,
        .packed = packed,
        .size_offset = l.size_offset,
        .size_width = l.size_width,
        .date_offset = l.date_offset,
        .time_offset = l.time_offset,
        .time_width = l.time_width,
        .class_offset = l.class_offset,
        .free_offset = l.free_offset,
        .free_width = l.free_width,
        .bytes_offset = l.bytes_offset,
        .message_column = left,
    };
    const list_geometry_record& g = list_geometry;
    int size = g.columns * rows_per_column();
    // Two columns of 18 rows make a page of 36 entries, so a cursor on entry 50 belongs to page 50
    // / 36 = 1.
    page_size = static_cast<uint16_t>(size > 0 ? size : 1);
    // The page number changes here without anything being drawn. A caller must follow with a
    // forced draw_page, because if_other_page would find the page already current and skip it.
    current_page = page_of(cursor_index);
    update_last_page();
}

// Entries run down a column, then on to the next. With 18 rows, 36 entries a page and the narrow
// long format, entry 57 has p = 21, which is column 1, row 3: 39 cells right of the left edge and
// 3 rows below the top. The index is reduced to its place within its page, so callers must make
// sure that this page is the one shown.
void entry_position(int index, int& x, int& y) {
    int p = index % page_size;
    int rows = rows_per_column();
    x = list_geometry.left + (p / rows) * (list_geometry.column_width + list_geometry.gap);
    y = screen_layout.list_top_row + p % rows;
}

uint8_t entry_attribute(int index, bar_choice highlight) {
    uint8_t kind = entry_table[index].attr;
    uint16_t slot = settings_block.attr_file;
    // The special kinds are tested first because 41h and 42h have the read-only and hidden bits
    // set and would otherwise take those colours. After that the order decides for combined bits:
    // a hidden directory gets the hidden colour, not the directory's.
    if ((kind & entry_kind::special) != 0) {
        slot = settings_block.attr_special;
    } else if ((kind & (dos_attr::hidden | dos_attr::system)) != 0) {
        slot = settings_block.attr_hidden;
    } else if ((kind & (dos_attr::read_only | dos_attr::volume_label)) != 0) {
        slot = settings_block.attr_readonly;
    } else if ((kind & dos_attr::directory) != 0) {
        slot = settings_block.attr_directory;
    }
    uint8_t a = attribute_of(slot);
    return highlight == with_bar ? swap_halves(a) : a;
}

// Neither the page nor the format is checked here, so index must be on the page shown and the list
// in the long format; otherwise the figure lands on another entry's cells.
void put_entry_figure(int index, uint64_t figure, bar_choice highlight) {
    int x = 0;
    int y = 0;
    entry_position(index, x, y);
    put_line_figure(figure, x, y, entry_attribute(index, highlight));
}

void draw_entry(int index, bar_choice highlight) {
    int x = 0;
    int y = 0;
    entry_position(index, x, y);
    uint8_t a = entry_attribute(index, highlight);
    const file_entry& e = entry_table[index];
    draw_mark(index);
    draw_name(e, x, y, a);
    if (display_mode == list_format::short_format) return;
    // Drives fill the front of the table, so the index alone decides which fields a line has.
    if (index < drive_entry_count) {
        draw_drive_fields(index, x, y, a);
    } else {
        draw_file_fields(index, x, y, a);
    }
}

// Redraws one whole line, with or without the bar, and brings the File line in step with it. An
// entry on another page is either left alone or has its page drawn first, which also sets
// current_page, so that the position computed below is valid.
void draw_cursor_line(int index, page_choice allow_page_switch, bar_choice highlight) {
    if (page_of(index) != current_page) {
        if (allow_page_switch == same_page) return;
        draw_page(index, force_redraw);
    }
    int x = 0;
    int y = 0;
    entry_position(index, x, y);
    // The full column width is painted before the fields, so the cells between them take the bar's
    // colour, or return to the background once the bar leaves.
    uint8_t blank = highlight == with_bar ? entry_attribute(index, with_bar)
                                          : attribute_of(settings_block.attr_background);
    put_text(x, y, blank, spaces_of(list_geometry.column_width), keep_cursor);
    draw_entry(index, highlight);
    show_cursor_details(index);
    // Restricted to the line that gets the bar; the line being left must not put its name up.
    if (highlight == with_bar) show_long_name(index);
    redraw_size_figure(index);
}

// Draws the entries without a bar, so a caller that wants the cursor visible calls
// draw_cursor_line afterwards. The last page is recomputed here because entry_count may have
// changed since the geometry was set.
void draw_page(int index, redraw_choice force) {
    uint16_t p = page_of(index);
    if (p == current_page && force == if_other_page) return;
    current_page = p;
    update_last_page();
    clear_list_area();
    int end = (p + 1) * page_size;
    // Both limits are needed: the last page may hold fewer entries than page_size.
    for (int j = p * page_size; j < end && j < entry_count; ++j)
        draw_entry(j, no_bar);
    draw_page_numbers();
}

void draw_page_numbers() {
    uint8_t a = attribute_of(screen_layout.kind == layout_kind::wide ? settings_block.attr_info
                                                                     : settings_block.attr_title);
    // Pages count from 0 inside the program and from 1 on the screen.
    put_int(static_cast<int16_t>(current_page + 1), 2, screen_layout.page_number_column,
            screen_layout.page_row, a);
    put_int(static_cast<int16_t>(last_page + 1), 2, screen_layout.page_count_column, screen_layout.page_row,
            a);
}

void clear_list_row(int row) {
    // The frame's own columns are left out: edges at 0 and 79 leave 78 cells, starting at column
    // 1.
    int inside = screen_layout.frame_right - screen_layout.frame_left - 1;
    put_text(screen_layout.frame_left + 1, row, attribute_of(settings_block.attr_background),
             spaces_of(inside), keep_cursor);
}

void clear_list_area() {
    for (int row = screen_layout.list_top_row; row <= screen_layout.list_bottom_row; ++row)
        clear_list_row(row);
}

void clear_message_row() {
    long_name_overwritten();
    put_text(0, screen_layout.message_row, attribute_of(settings_block.attr_background),
             spaces_of(screen_columns), keep_cursor);
}

void show_message(const char* prefix, const char* text) {
    clear_message_row();
    int column = list_geometry.message_column;
    // Room and column move together: at column 3 of an 80-column row there are 77 cells, and a
    // prefix of 10 bytes leaves the text 67 from column 13.
    int room = screen_columns - column;
    uint8_t a = attribute_of(settings_block.attr_background);
    const char* const parts[] = {prefix, text};
    for (const char* part : parts) {
        // Cut at a character's start: half a double-byte character at the
        // row's end would show as another character.
        int shown = fitting_bytes(part, room);
        if (shown <= 0) return;
        put_cells(column, screen_layout.message_row, a, part, shown);
        if (part[shown] != '\0') return;  // cut: nothing may follow it
        column += shown;
        room -= shown;
    }
}

// The geometry has to come first, since the page size differs between the formats and the same
// cursor_index may fall on another page. The page is then drawn by force, and the bar last, on top
// of it.
void toggle_display_mode() {
    flush_keyboard();
    display_mode =
        display_mode == list_format::long_format ? list_format::short_format : list_format::long_format;
    compute_list_geometry();
    draw_page(cursor_index, force_redraw);
    draw_cursor_line(cursor_index, page_switch, with_bar);
}

void cursor_to_start() {
    bool root = current_path[0] == '\\' && current_path[1] == '\0';
    // Outside the root DOS returns "." and ".." first, so with 5 drives they are entries 5 and 6
    // and the bar starts on "..".
    cursor_index = root ? current_drive_entry() : static_cast<int16_t>(drive_entry_count + 1);
}

void cursor_up() {
    move_cursor_to(cursor_index > 0 ? cursor_index - 1 : entry_count - 1);
}

void cursor_down() {
    move_cursor_to(cursor_index + 1 < entry_count ? cursor_index + 1 : 0);
}

// Columns follow one another across pages, so subtracting one column's rows also leads to the
// previous page: with 18 rows, entry 36 goes to 18. Only the first column of the list has nothing
// to its left.
void column_left() {
    int rows = rows_per_column();
    if (cursor_index < rows) {
        beep();
        return;
    }
    move_cursor_to(cursor_index - rows);
}

void column_right() {
    int target = cursor_index + rows_per_column();
    if (target < entry_count) {
        move_cursor_to(target);
    } else if (current_page == last_page) {
        beep();
    } else {
        // The column to the right exists on the next page but is too short for the same row. With
        // 18 rows, 36 entries a page and 40 entries, entry 30 would go to 48 and lands on 39
        // instead.
        move_cursor_to(entry_count - 1);
    }
}

// Beyond the last page the move wraps round to the current drive's entry on the first page, not to
// entry 0.
void page_forward() {
    int target = (current_page + 1) * page_size;
    move_cursor_to(target < entry_count ? target : current_drive_entry());
}

void page_back() {
    int target = 0;
    if (current_page == 0) {
        // From the first page the move wraps to the top of the last one; with a single page it
        // only returns to the current drive.
        target = last_page > 0 ? last_page * page_size : current_drive_entry();
    } else {
        target = (current_page - 1) * page_size;
        // True only when the target is entry 0, that is, when coming from page 1; from page 2 the
        // target equals page_size and stays.
        if (target < page_size) target = current_drive_entry();
    }
    move_cursor_to(target);
}

// The information area above the list.
#include "panel/info_area.h"

#include <cstring>

#include "panel/file_entries.h"
#include "panel/file_list.h"
#include "panel/layout.h"
#include "panel/marks.h"
#include "panel/paths.h"
#include "platform/dos.h"
#include "screen/number_output.h"
#include "screen/video.h"
#include "settings/settings_block.h"

namespace {

constexpr int info_row_1 = 1;
constexpr int info_row_2 = 2;
constexpr int info_row_3 = 3;
constexpr int separator_row = 4;
constexpr int path_field_width = 50;
// The field's 50 cells less two for the drive, "C:".
constexpr int whole_path_limit = 48;
// Two cells fewer again, for the "?\" that stands in place of the dropped components.
constexpr int shortened_rest_limit = 46;
constexpr int file_class_width = 3;
constexpr int blank_panel_rows = 3;

// Columns of the File line, from the start of its field.
constexpr int file_dot = 8;
constexpr int file_ext = 9;
constexpr int file_size = 13;
constexpr int file_size_width = 10;
constexpr int file_date = 25;
constexpr int file_time = 34;
constexpr int file_time_width = 8;
// The four flags take every second cell, 43, 45, 47 and 49, so the last one ends exactly at the 50
// cells that show_cursor_details blanks.
constexpr int file_flags = 43;

const char media_error[] = " MediaErr ";
const char unit_letters[] = {'K', 'M', 'G'};

// value as put_ulong writes it, all its digits within width cells.
bool fits_cells(uint64_t value, int width) {
    // Starting at 1 gives the value 0 its one digit.
    int digits = 1;
    for (uint64_t rest = value / 10; rest != 0; rest /= 10)
        ++digits;
    // The 32-bit limit counts as well as the digits, because put_ulong is given a 32-bit value:
    // 5000000000 has ten digits but does not fit even twelve cells.
    return value <= 0xFFFFFFFFu && digits <= width;
}

// Past the first backslash, whole components go until the rest fits.
const char* shortened_rest(const char* path) {
    const char* rest = path + 1;
    while (static_cast<int>(std::strlen(rest)) > shortened_rest_limit) {
        const char* p = rest;
        // Steps by whole characters, because the second byte of a double-byte character can have
        // the value of a backslash and must not end a component.
        while (*p != '\0' && *p != '\\')
            p += character_length(p, 0);
        // The last component is kept whole even when it is longer than the limit, as there is no
        // further backslash to cut at.
        if (*p == '\0') break;
        rest = p + 1;
    }
    return rest;
}

// The field is blanked first so that a shorter path leaves nothing of a longer one. A path of 52
// bytes, with components of 20 and 30, is over 48; its rest of 51 is over 46, so the first
// component goes and "C:?\" is followed by the last 30 bytes.
void draw_path_field() {
    int column = screen_layout.path_value_column;
    put_text(column, info_row_2, attribute_of(settings_block.attr_background), spaces_of(path_field_width),
             keep_cursor);
    uint8_t a = attribute_of(settings_block.attr_info);
    put_text(column, info_row_2, a, current_drive, keep_cursor);
    if (static_cast<int>(std::strlen(current_path)) <= whole_path_limit) {
        put_text(column + 2, info_row_2, a, current_path, keep_cursor);
        return;
    }
    put_text(column + 2, info_row_2, a, "?\\", keep_cursor);
    put_text(column + 4, info_row_2, a, shortened_rest(current_path), keep_cursor);
}

void put_label(int column, int row, const char* text) {
    // Column 0 means that the layout has no place for this label.
    if (column != 0) put_text(column, row, attribute_of(settings_block.attr_caption), text, keep_cursor);
}

void draw_page_display() {
    const screen_layout_record& l = screen_layout;
    if (l.kind == layout_kind::wide) {
        put_text(l.page_label_column, l.page_row, attribute_of(settings_block.attr_caption),
                 "Page:", keep_cursor);
        put_text(l.page_separator_column, l.page_row, attribute_of(settings_block.attr_info), "   /     ",
                 keep_cursor);
    } else {
        uint8_t a = attribute_of(settings_block.attr_title);
        put_text(l.page_label_column, l.page_row, a, " Page:  ", keep_cursor);
        put_text(l.page_separator_column, l.page_row, a, "   /    ", keep_cursor);
    }
}

void draw_flags(const file_entry& e, int column, uint8_t a) {
    // In the special kinds the two lowest bits tell "." from ".." and are no attributes, so R and
    // H stay blank for them, and for a volume label too. The test i < 2 below relies on those two
    // flags standing first in the table.
    bool no_rh = (e.attr & entry_kind::special) != 0 || (e.attr & dos_attr::volume_label) != 0;
    const struct {
        uint8_t bit;
        char letter;
    } flags[4] = {{dos_attr::read_only, 'R'},
                  {dos_attr::hidden, 'H'},
                  {dos_attr::system, 'S'},
                  {dos_attr::archive, 'A'}};
    for (int i = 0; i < 4; ++i) {
        bool set = (e.attr & flags[i].bit) != 0 && !(no_rh && i < 2);
        char text[2] = {set ? flags[i].letter : '_', '\0'};
        put_text(column + 2 * i, info_row_3, a, text, keep_cursor);
    }
}

// The first of slots 1 to 6 whose pattern takes the extension, or reads
// "NO"; "NO" when none does.
const char* file_class_text(int index) {
    // The result points into the settings block and is not cut to the field's width;
    // show_file_class does that.
    const char* none = settings_block.mask_ext[7];
    if (!is_plain_file(index)) return none;
    for (int slot = 1; slot <= 6; ++slot) {
        const char* pattern = settings_block.mask_ext[slot];
        // A slot that matches "NO" ends the search for whatever extension comes, so the slots
        // after it are not reached.
        if (wild_match(pattern, entry_table[index].ext) || wild_match(pattern, "NO")) return pattern;
    }
    return none;
}

// value in whole K, M or G (by the 1K option), the letter in the field's
// last cell; the smallest unit whose count fits(count) accepts, G at most.
template <class fits_test>
void put_in_units(uint64_t value, int width, int column, int row, uint8_t attribute, fits_test fits) {
    uint64_t unit = settings_block.opt_kilo_1024 != 0 ? 1024 : 1000;
    for (const char& letter : unit_letters) {
        // The divisions add up from letter to letter and drop the remainder: with units of 1000,
        // 1500000 is tried as 1500 K and then as 1 M.
        value /= unit;
        // The letter is held by reference so that its address tells whether it is the last one. G
        // is taken even if the count does not fit, so the loop always ends with a figure written.
        if (fits(value) || &letter == &unit_letters[sizeof unit_letters - 1]) {
            put_ulong(value > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(value), width - 1, column,
                      row, attribute);
            put_cells(column + width - 1, row, attribute, &letter, 1);
            return;
        }
    }
}

// Cells that put_ulong needs for value with its thousands separators.
int grouped_cells(uint32_t value) {
    int digits = 1;
    for (uint32_t rest = value / 10; rest != 0; rest /= 10)
        ++digits;
    // One separator for each full group of three digits behind the first digit: 1234567 needs 7 +
    // 2 = 9 cells, 999 needs 3.
    return digits + (digits - 1) / 3;
}

}  // namespace

// Counts bare digits, unlike put_size_figure, which allows for the separators. In a unit the
// letter takes one cell: 12345678901 in 10 cells, with units of 1000, becomes 12345678 and K.
void put_byte_figure(uint64_t value, int width, int column, int row, uint8_t attribute) {
    if (fits_cells(value, width)) {
        put_ulong(static_cast<uint32_t>(value), width, column, row, attribute);
        return;
    }
    put_in_units(value, width, column, row, attribute,
                 [width](uint64_t count) { return fits_cells(count, width - 1); });
}

// In 9 cells 123456789 would need 11 with its separators; with units of 1000 it becomes 123,456,
// which meets the limit of 7, and K goes in the last cell.
void put_size_figure(uint32_t size, int width, int column, int row, uint8_t attribute) {
    if (grouped_cells(size) <= width) {
        put_ulong(size, width, column, row, attribute);
        return;
    }
    // The directory record's ceiling: the file is that large or larger.
    if (size == 0xFFFFFFFFu) {
        constexpr char at_least[] = ">4G";
        constexpr int length = sizeof at_least - 1;
        // Set flush right like a figure: in 10 cells, seven blanks and then the three characters.
        put_text(column, row, attribute, spaces_of(width - length), keep_cursor);
        put_text(column + width - length, row, attribute, at_least, keep_cursor);
        return;
    }
    // A blank cell is kept in front of the count: the name stays apart.
    put_in_units(size, width, column, row, attribute, [width](uint64_t count) {
        return grouped_cells(static_cast<uint32_t>(count)) <= width - 2;
    });
}

void put_free_figure(uint64_t value, int width, int column, int row, uint8_t attribute) {
    // disk_failed is a marker, not an amount, and has to be caught before put_byte_figure would
    // format it as a number.
    if (value != disk_failed) {
        put_byte_figure(value, width, column, row, attribute);
        return;
    }
    // The text stands at the field's column, as a figure's first digit
    // would in the widest case; the rest of the field is blanked.
    constexpr int text_length = sizeof media_error - 1;
    put_text(column, row, attribute, media_error, keep_cursor);
    // The text is ten cells long and is not cut, so a field should be at least that wide: a width
    // of 11 leaves one cell to blank, a width of 10 none.
    int rest = width > text_length ? width - text_length : 0;
    if (rest > 0) put_cells(column + text_length, row, attribute, spaces_of(rest), rest);
}

// Draws the fixed parts only; the values come from draw_info_values and show_cursor_details. The
// frame and the separator must come before the banner and the hint, which are written over those
// lines.
void draw_info_frame() {
    const screen_layout_record& l = screen_layout;
    uint8_t frame = attribute_of(settings_block.attr_frame);
    draw_frame(l.frame_left, 0, l.frame_right, l.bottom_edge_row, frame);
    draw_hline(l.frame_left, separator_row, l.frame_right, frame, hline_ends::both);
    uint8_t title = attribute_of(settings_block.attr_title);
    put_text(l.banner_column, 0, title, program_text(settings_block.title_banner), keep_cursor);
    put_text(l.hint_column, separator_row, title, program_text(settings_block.hint_line), keep_cursor);

    put_label(l.total_label_column, info_row_1, " Total:");
    put_label(l.free_label_column, info_row_1, "Free:");
    put_label(l.used_label_column, info_row_1, "Used:");
    put_label(l.path_label_column, info_row_2, " Path =");
    put_label(l.file_label_column, info_row_3, " File: ");
    put_label(l.cluster_label_column, info_row_1, "Cluster:  ");
    put_label(l.local_label_column, info_row_2, "Local/Rem:");
    put_label(l.file_class_label_column, info_row_3, "FileClass:");
    put_label(l.date_label_column, info_row_1, "Date:");
    put_label(l.time_label_column, info_row_2, "Time:");
    put_label(l.marked_label_column, info_row_1, "Marked Files:");
    put_label(l.bytes_label_column, info_row_2, "Bytes:");
    put_label(l.mask_label_column, info_row_3, "Mask: ");

    if (l.kind == layout_kind::wide && l.blank_panel_width != 0) {
        for (int row = info_row_1; row < info_row_1 + blank_panel_rows; ++row)
            put_text(l.blank_panel_column, row, attribute_of(settings_block.attr_popup_text),
                     spaces_of(l.blank_panel_width), keep_cursor);
    }
    draw_page_display();
}

// Shows the disk figures already held in panel_disk and does not query the drive, so they are as
// recent as the last disk_info call with into_panel.
void draw_info_values() {
    const screen_layout_record& l = screen_layout;
    uint8_t a = attribute_of(settings_block.attr_info);
    put_free_figure(panel_disk.total, info_figure_width, l.total_value_column, info_row_1, a);
    draw_free_and_used(panel_disk);
    // A width of 0 means that the layout has no cluster field; the test of local_value_column
    // below works the same way.
    if (l.cluster_value_width != 0)
        put_ulong(panel_disk.cluster, l.cluster_value_width, l.cluster_value_column, info_row_1, a);
    draw_mark_totals();
    draw_mask_field();
    if (l.local_value_column != 0) {
        bool remote = drive_class_at(find_drive_slot(current_drive[0])) == drive_class::remote;
        // "Local " carries a blank so that it covers the last letter of "Remote".
        put_text(l.local_value_column, info_row_2, a, remote ? "Remote" : "Local ", keep_cursor);
    }
    draw_path_field();
}

void draw_free_and_used(const disk_figures& figures) {
    const screen_layout_record& l = screen_layout;
    uint8_t a = attribute_of(settings_block.attr_info);
    put_free_figure(figures.free, info_figure_width, l.free_value_column, info_row_1, a);
    put_free_figure(figures.used, info_figure_width, l.used_value_column, info_row_1, a);
}

// Uses the entry's own colours even while its list line carries the bar. The blanking comes first
// because names, tags and class names differ in length and would leave remains of the previous
// entry.
void show_cursor_details(int index) {
    const file_entry& e = entry_table[index];
    uint8_t a = entry_attribute(index, no_bar);
    int column = screen_layout.file_value_column;
    put_text(column, info_row_3, a, spaces_of(path_field_width), keep_cursor);
    put_text(column, info_row_3, a, e.name, keep_cursor);
    if (e.ext[0] != '\0') {
        put_cells(column + file_dot, info_row_3, a, ".", 1);
        put_text(column + file_ext, info_row_3, a, e.ext, keep_cursor);
    }
    if (index < drive_entry_count) {
        put_text(column + file_size, info_row_3, a, drive_class_names[drive_class_at(index)], keep_cursor);
    } else {
        const char* tag = entry_tag(index);
        if (tag != nullptr) {
            put_text(column + file_size, info_row_3, a, tag, keep_cursor);
        } else {
            put_size_figure(e.size, file_size_width, column + file_size, info_row_3, a);
        }
        put_dos_date(e.date, column + file_date, info_row_3, a);
        put_dos_time(e.time, file_time_width, column + file_time, info_row_3, a);
    }
    draw_flags(e, column + file_flags, a);
    show_file_class(index);
}

void show_file_class(int index) {
    int column = screen_layout.file_class_value_column;
    if (column == 0) return;
    put_text(column, info_row_3, attribute_of(settings_block.attr_background), spaces_of(file_class_width),
             keep_cursor);
    // Zeroed and one longer than the field, so the text is terminated whether the pattern has
    // fewer than three characters or is cut at three.
    char text[file_class_width + 1] = {};
    const char* source = file_class_text(index);
    for (int i = 0; i < file_class_width && source[i] != '\0'; ++i)
        text[i] = source[i];
    put_text(column, info_row_3, entry_attribute(index, no_bar), text, keep_cursor);
}

// Drive figures and classes, the size of a directory tree, and the
// information area above the list.
#include "panel/disk_info.h"

#include <cstring>

#include "core/layout.h"
#include "errors/error_codes.h"
#include "errors/error_popup.h"
#include "panel/file_entries.h"
#include "panel/file_list.h"
#include "panel/marks.h"
#include "panel/paths.h"
#include "platform/dos.h"
#include "screen/keyboard.h"
#include "screen/number_output.h"
#include "screen/speaker.h"
#include "screen/video.h"
#include "settings/settings_block.h"

disk_figures disk_query = {};
disk_figures panel_disk = {};
const char drive_class_names[6][9] = {"UnKnown ", "Floppy  ", "MO Disk ", "Remote  ", "HardDisk", "Ram Disk"};
uint16_t drive_free_shown = 0;
uint16_t size_shown = 0;
uint32_t tree_clusters = 0;

namespace {

constexpr uint16_t unknown_drive = 0xFFFF;
constexpr uint16_t remote_bit = 0x1000;
constexpr uint16_t fixed_disk = 1;
// 8,388,608 bytes in units of 128 bytes: the line between a RAM disk or
// floppy and a hard disk or MO disk.
constexpr uint32_t large_disk_units = 65536;
constexpr uint8_t directories_and_files = 0x10;
constexpr uint8_t every_kind = 0xFF;
constexpr uint32_t directory_entry_bytes = 32;
// A tree larger than 32 bits can count shows the largest figure there is;
// the one above it means "no figures".
constexpr uint32_t largest_figure = disk_failed - 1;

constexpr int info_row_1 = 1;
constexpr int info_row_2 = 2;
constexpr int info_row_3 = 3;
constexpr int separator_row = 4;
constexpr int figure_width = 11;
constexpr int path_field_width = 50;
constexpr int whole_path_limit = 48;
constexpr int shortened_rest_limit = 46;
constexpr int file_class_width = 3;
constexpr int blank_panel_rows = 3;
constexpr int size_shown_figure = 1;
constexpr int free_shown_figure = 2;
constexpr int dispS_label = 11;
constexpr int note_text_width = 37;

// Columns of the File line, from the start of its field.
constexpr int file_dot = 8;
constexpr int file_ext = 9;
constexpr int file_size = 13;
constexpr int file_size_width = 10;
constexpr int file_date = 25;
constexpr int file_time = 34;
constexpr int file_time_width = 8;
constexpr int file_flags = 43;

const char media_error[] = " MediaErr ";

// The figure in the cursor line, and the entry it belongs to.
uint32_t shown_figure = 0;
int shown_entry = -1;

uint8_t attribute_of(uint16_t slot) {
    return static_cast<uint8_t>(slot);
}

char upper(char letter) {
    return (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 'a' + 'A') : letter;
}

bool is_long_format() {
    return display_mode != list_format::short_format;
}

// --- Directory trees ---------------------------------------------------

// Adds "\*.*" (or "*.*" after a root's backslash) when it fits.
bool append_search_text(char* path) {
    std::size_t length = std::strlen(path);
    bool has_backslash = ends_with_backslash(path) != 0;
    std::size_t needed = length + (has_backslash ? 3 : 4) + 1;
    if (needed > static_cast<std::size_t>(full_path_size)) return false;
    if (!has_backslash) path[length++] = '\\';
    std::memcpy(path + length, "*.*", 4);
    return true;
}

// Adds "\name" when the subdirectory's own search text will still fit.
bool append_subdirectory(char* path, const char* name) {
    std::size_t length = std::strlen(path);
    bool has_backslash = ends_with_backslash(path) != 0;
    std::size_t name_length = std::strlen(name);
    std::size_t new_length = length + (has_backslash ? 0 : 1) + name_length;
    if (new_length + 4 + 1 > static_cast<std::size_t>(full_path_size)) return false;
    if (!has_backslash) path[length++] = '\\';
    std::memcpy(path + length, name, name_length + 1);
    return true;
}

bool still_going() {
    if (error_code != no_error) return false;
    poll_user_break();
    return error_code == no_error;
}

void count_files(char* path, std::size_t base, uint32_t cluster);

void walk_tree(char* path, uint32_t cluster) {
    std::size_t base = std::strlen(path);
    if (!append_search_text(path)) {
        error_code = error::drive_or_name;
        return;
    }
    dos_find_record found;
    dos_set_dta(&found);
    dos_result r = dos_find_first(path, directories_and_files);
    path[base] = '\0';
    while (!r.carry && still_going()) {
        if ((found.attr & dos_attr::directory) != 0 && found.name[0] != '.') {
            // A tree deeper than a DOS path can name is not entered: the
            // figure would leave part of it out.
            if (!append_subdirectory(path, found.name)) {
                error_code = error::drive_or_name;
                break;
            }
            ++tree_clusters;
            walk_tree(path, cluster);
            path[base] = '\0';
            dos_set_dta(&found);
            if (error_code != no_error) break;
        }
        r = dos_find_next();
    }
    count_files(path, base, cluster);
}

// Pass 2: every file of the directory, hidden and system ones too, in
// whole clusters, and the clusters its directory entries fill.
void count_files(char* path, std::size_t base, uint32_t cluster) {
    if (error_code != no_error || !append_search_text(path)) return;
    dos_find_record found;
    dos_set_dta(&found);
    dos_result r = dos_find_first(path, every_kind);
    path[base] = '\0';
    uint32_t files = 0;
    while (!r.carry && still_going()) {
        if ((found.attr & (dos_attr::directory | dos_attr::volume_label)) == 0) {
            tree_clusters += found.size / cluster + (found.size % cluster != 0 ? 1 : 0);
            ++files;
        }
        r = dos_find_next();
    }
    tree_clusters += files * directory_entry_bytes / cluster;
}

// --- The figure in the cursor line -----------------------------------------

void write_shown_figure(int highlight) {
    if (shown_entry < 0 || !is_long_format()) return;
    if (shown_entry / page_size != current_page) return;
    int x = 0;
    int y = 0;
    entry_position(shown_entry, x, y);
    uint8_t a = entry_attribute(shown_entry, highlight);
    put_free_figure(shown_figure, list_geometry.free_width, x + list_geometry.free_offset, y, a);
    put_text(x + list_geometry.bytes_offset, y, a, "bytes", 0);
}

void show_figure(uint32_t figure, int kind) {
    shown_figure = figure;
    shown_entry = cursor_index;
    write_shown_figure(1);
    size_shown = static_cast<uint16_t>(kind);
    error_code = no_error;
}

uint32_t size_of_drive_entry(int index, bool& walked) {
    char letter = entry_table[index].name[0];
    disk_info(letter, 1);
    if (drive_class_at(index) != drive_class::remote) return disk_query.used;
    if (error_code != no_error) return disk_failed;
    char path[full_path_size] = {letter, ':', '\\', '\0'};
    tree_clusters = 0;
    highlight_shift_label(dispS_label);
    walked = true;
    return dir_tree_bytes(path);
}

uint32_t size_of_directory_entry(int index) {
    disk_info(current_drive[0], 1);
    char path[full_path_size];
    current_dir_text(path, full_path_size);
    append_backslash(path, full_path_size);
    append_entry_name(path, index, full_path_size);
    tree_clusters = 1;
    highlight_shift_label(dispS_label);
    return dir_tree_bytes(path);
}

// --- The information area --------------------------------------------------

// Past the first backslash, whole components go until the rest fits.
const char* shortened_rest(const char* path) {
    const char* rest = path + 1;
    while (static_cast<int>(std::strlen(rest)) > shortened_rest_limit) {
        const char* p = rest;
        while (*p != '\0' && *p != '\\')
            p += (is_double_byte_lead(static_cast<uint8_t>(*p)) && p[1] != '\0') ? 2 : 1;
        if (*p == '\0') break;
        rest = p + 1;
    }
    return rest;
}

void draw_path_field() {
    int column = screen_layout.path_value_column;
    put_text(column, info_row_2, attribute_of(settings_block.attr_background), spaces_of(path_field_width),
             0);
    uint8_t a = attribute_of(settings_block.attr_info);
    put_text(column, info_row_2, a, current_drive, 0);
    if (static_cast<int>(std::strlen(current_path)) <= whole_path_limit) {
        put_text(column + 2, info_row_2, a, current_path, 0);
        return;
    }
    put_text(column + 2, info_row_2, a, "?\\", 0);
    put_text(column + 4, info_row_2, a, shortened_rest(current_path), 0);
}

void put_label(int column, int row, const char* text) {
    if (column != 0) put_text(column, row, attribute_of(settings_block.attr_caption), text, 0);
}

void draw_page_display() {
    const screen_layout_record& l = screen_layout;
    if (l.kind == layout_kind::wide) {
        put_text(l.page_label_column, l.page_row, attribute_of(settings_block.attr_caption), "Page:", 0);
        put_text(l.page_separator_column, l.page_row, attribute_of(settings_block.attr_info), "   /     ", 0);
    } else {
        uint8_t a = attribute_of(settings_block.attr_title);
        put_text(l.page_label_column, l.page_row, a, " Page:  ", 0);
        put_text(l.page_separator_column, l.page_row, a, "   /    ", 0);
    }
}

void draw_flags(const file_entry& e, int column, uint8_t a) {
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
        put_text(column + 2 * i, info_row_3, a, text, 0);
    }
}

// The first of slots 1 to 6 whose pattern takes the extension, or reads
// "NO"; "NO" when none does.
const char* file_class_text(int index) {
    const char* none = settings_block.mask_ext[7];
    if (!is_plain_file(index)) return none;
    for (int slot = 1; slot <= 6; ++slot) {
        const char* pattern = settings_block.mask_ext[slot];
        if (wild_match(pattern, entry_table[index].ext) || wild_match(pattern, "NO")) return pattern;
    }
    return none;
}

}  // namespace

uint8_t drive_class_at(int index) {
    if (index < 0 || index >= 26) return drive_class::unknown;
    uint8_t c = settings_block.drive_table[index][1];
    return c <= drive_class::ram_disk ? c : drive_class::unknown;
}

void put_free_figure(uint32_t value, int width, int column, int row, uint8_t attribute) {
    if (value != disk_failed) {
        put_ulong(value, width, column, row, attribute);
        return;
    }
    constexpr int text_length = sizeof media_error - 1;
    int lead = width > text_length ? width - text_length : 0;
    if (lead > 0) put_cells(column, row, attribute, spaces_of(lead), lead);
    put_text(column + lead, row, attribute, media_error, 0);
}

void redraw_size_figure(int index, int highlight) {
    if (size_shown == 0 || index != shown_entry) return;
    // The bar has left the line: the figure stays there in the line's
    // colours. Any other drawing of the line has wiped it.
    if (highlight == 0) write_shown_figure(0);
    size_shown = 0;
}

void disk_info(char letter, int query_only) {
    dos_vector previous = critical_guard_begin();
    uint16_t available = 0;
    uint16_t bytes_per_sector = 0;
    uint16_t total_clusters = 0;
    uint16_t sectors_per_cluster = dos_get_free_space(static_cast<uint8_t>(drive_number(letter)), available,
                                                      bytes_per_sector, total_clusters);
    error_code = static_cast<int16_t>(critical_guard_end(previous));
    // A drive DOS does not know answers FFFFh without a critical error:
    // there are no figures, which is a bad drive to the user.
    if (error_code == no_error && sectors_per_cluster == unknown_drive) error_code = error::drive_or_name;
    if (error_code == no_error) {
        disk_query.cluster = static_cast<uint32_t>(sectors_per_cluster) * bytes_per_sector;
        disk_query.free = available * disk_query.cluster;
        disk_query.total = total_clusters * disk_query.cluster;
        disk_query.used = disk_query.total - disk_query.free;
    } else {
        disk_query.free = disk_failed;
        disk_query.used = disk_failed;
    }
    if (query_only == 0) panel_disk = disk_query;
}

int drive_number(char letter) {
    return upper(letter) - 'A' + 1;
}

int drive_known(char letter) {
    uint16_t dx = 0;
    dos_result r = dos_ioctl_is_remote(static_cast<uint8_t>(drive_number(letter)), dx);
    return r.carry ? 0 : 1;
}

uint8_t drive_class_of(char letter) {
    auto d = static_cast<uint8_t>(drive_number(letter));
    uint16_t dx = 0;
    dos_result remote = dos_ioctl_is_remote(d, dx);
    if (!remote.carry && (dx & remote_bit) != 0) return drive_class::remote;
    dos_result removable = dos_ioctl_is_removable(d);
    if (removable.carry) return drive_class::unknown;
    bool fixed = removable.ax == fixed_disk;
    uint16_t available = 0;
    uint16_t bytes_per_sector = 0;
    uint16_t total_clusters = 0;
    uint16_t sectors_per_cluster = dos_get_free_space(d, available, bytes_per_sector, total_clusters);
    if (sectors_per_cluster == unknown_drive) return drive_class::unknown;
    uint32_t units_per_cluster = static_cast<uint32_t>(sectors_per_cluster) * (bytes_per_sector / 128);
    bool large = units_per_cluster != 0 &&
                 total_clusters >= (large_disk_units + units_per_cluster - 1) / units_per_cluster;
    if (large) return fixed ? drive_class::hard_disk : drive_class::mo_disk;
    return fixed ? drive_class::ram_disk : drive_class::floppy;
}

uint32_t dir_tree_bytes(char* path) {
    poll_user_break();
    uint32_t cluster = disk_query.cluster;
    if (cluster == 0 && error_code == no_error) error_code = error::drive_or_name;
    if (error_code != no_error) return 0;
    // Guarded as a whole: a medium that fails during the walk ends it with
    // its own message instead of DOS's prompt.
    dos_vector previous = critical_guard_begin();
    walk_tree(path, cluster);
    uint16_t critical = critical_guard_end(previous);
    if (critical != no_error && error_code == no_error) error_code = static_cast<int16_t>(critical);
    if (tree_clusters > largest_figure / cluster) return largest_figure;
    return tree_clusters * cluster;
}

void draw_info_frame() {
    const screen_layout_record& l = screen_layout;
    uint8_t frame = attribute_of(settings_block.attr_frame);
    draw_frame(l.frame_left, 0, l.frame_right, l.bottom_edge_row, frame);
    draw_hline(l.frame_left, separator_row, l.frame_right, frame, 3);
    uint8_t title = attribute_of(settings_block.attr_title);
    put_text(l.banner_column, 0, title, program_text(settings_block.title_banner), 0);
    put_text(l.hint_column, separator_row, title, program_text(settings_block.hint_line), 0);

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
                     spaces_of(l.blank_panel_width), 0);
    }
    draw_page_display();
}

void draw_info_values() {
    const screen_layout_record& l = screen_layout;
    uint8_t a = attribute_of(settings_block.attr_info);
    put_free_figure(panel_disk.total, figure_width, l.total_value_column, info_row_1, a);
    put_free_figure(panel_disk.free, figure_width, l.free_value_column, info_row_1, a);
    put_free_figure(panel_disk.used, figure_width, l.used_value_column, info_row_1, a);
    if (l.cluster_value_width != 0)
        put_ulong(panel_disk.cluster, l.cluster_value_width, l.cluster_value_column, info_row_1, a);
    draw_mark_totals();
    draw_mask_field();
    if (l.local_value_column != 0) {
        bool remote = drive_class_at(find_drive_slot(current_drive[0])) == drive_class::remote;
        put_text(l.local_value_column, info_row_2, a, remote ? "Remote" : "Local ", 0);
    }
    draw_path_field();
}

void show_cursor_details(int index) {
    const file_entry& e = entry_table[index];
    uint8_t a = entry_attribute(index, 0);
    int column = screen_layout.file_value_column;
    put_text(column, info_row_3, a, spaces_of(path_field_width), 0);
    put_text(column, info_row_3, a, e.name, 0);
    if (e.ext[0] != '\0') {
        put_cells(column + file_dot, info_row_3, a, ".", 1);
        put_text(column + file_ext, info_row_3, a, e.ext, 0);
    }
    if (index < drive_entry_count) {
        put_text(column + file_size, info_row_3, a, drive_class_names[drive_class_at(index)], 0);
    } else {
        const char* tag = entry_tag(index);
        if (tag != nullptr) {
            put_text(column + file_size, info_row_3, a, tag, 0);
        } else {
            put_ulong(e.size, file_size_width, column + file_size, info_row_3, a);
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
             0);
    char text[file_class_width + 1] = {};
    const char* source = file_class_text(index);
    for (int i = 0; i < file_class_width && source[i] != '\0'; ++i)
        text[i] = source[i];
    put_text(column, info_row_3, entry_attribute(index, 0), text, 0);
}

void show_size(int first) {
    if (!is_long_format()) {
        if (first != 0) beep();
        return;
    }
    if (first == 0) {
        write_shown_figure(0);
        return;
    }
    int index = cursor_index;
    bool walked = false;
    uint32_t figure = 0;
    if (index < drive_entry_count) {
        figure = size_of_drive_entry(index, walked);
    } else if (entry_has_attr(index, dos_attr::directory)) {
        figure = size_of_directory_entry(index);
        walked = true;
    } else {
        beep();
        return;
    }
    if (walked && error_code != no_error) {
        show_error();
        return;
    }
    show_figure(figure, size_shown_figure);
}

void show_drive_free(int first) {
    if (!is_long_format() || cursor_index >= drive_entry_count) {
        if (first != 0) beep();
        return;
    }
    if (first == 0) {
        write_shown_figure(0);
        return;
    }
    disk_info(entry_table[cursor_index].name[0], 1);
    show_figure(disk_query.free, free_shown_figure);
}

void toggle_drive_free() {
    drive_free_shown = drive_free_shown == 0 ? 1 : 0;
    for (int i = 0; i < drive_entry_count; ++i)
        draw_cursor_line(i, 1, 0);
    draw_cursor_line(cursor_index, 1, 1);
}

void refresh_free(const char* path) {
    if (error_code != no_error) return;
    disk_info(path[0], 1);
    const screen_layout_record& l = screen_layout;
    if (drive_number(path[0]) == drive_number(current_drive[0])) {
        uint8_t a = attribute_of(settings_block.attr_info);
        put_free_figure(disk_query.free, figure_width, l.free_value_column, info_row_1, a);
        put_free_figure(disk_query.used, figure_width, l.used_value_column, info_row_1, a);
    }
    if (drive_free_shown == 0 || current_page != 0 || !is_long_format()) return;
    int index = find_drive_slot(path[0]);
    if (index >= drive_entry_count) return;
    int x = 0;
    int y = 0;
    entry_position(index, x, y);
    uint8_t a = entry_attribute(index, index == cursor_index ? 1 : 0);
    put_free_figure(disk_query.free, list_geometry.free_width, x + list_geometry.free_offset, y, a);
    put_text(x + list_geometry.bytes_offset, y, a, "bytes", 0);
}

void show_destination_free(const char* path) {
    if (error_code != no_error) return;
    refresh_free(path);
    const screen_layout_record& l = screen_layout;
    uint8_t a = attribute_of(settings_block.attr_title);
    put_text(l.note_column, l.bottom_edge_row, a, " Destination ", 0);
    put_free_figure(disk_query.free, figure_width, l.note_value_column, l.bottom_edge_row, a);
    put_text(l.note_value_column + figure_width, l.bottom_edge_row, a, " bytes Free ", 0);
}

void clear_destination_free() {
    const screen_layout_record& l = screen_layout;
    draw_hline(l.note_column, l.bottom_edge_row, l.note_column + note_text_width - 1,
               attribute_of(settings_block.attr_frame), 0);
}

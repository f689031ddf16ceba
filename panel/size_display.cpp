// The size and free-space figures in the cursor line, the free space of
// the drive entries and the destination note.
#include "panel/size_display.h"

#include "errors/error_codes.h"
#include "errors/error_popup.h"
#include "panel/disk_info.h"
#include "panel/file_entries.h"
#include "panel/file_list.h"
#include "panel/info_area.h"
#include "panel/layout.h"
#include "panel/paths.h"
#include "panel/tree_size.h"
#include "platform/dos.h"
#include "screen/speaker.h"
#include "screen/video.h"
#include "settings/settings_block.h"

uint16_t drive_free_shown = 0;
uint16_t size_shown = 0;

namespace {

constexpr int size_shown_figure = 1;
constexpr int free_shown_figure = 2;
constexpr int dispS_label = 11;
constexpr int note_text_width = 37;

// The figure in the cursor line, and the entry it belongs to.
uint64_t shown_figure = 0;
// Stays -1 until show_figure first runs, so a redraw asked for before any figure was found writes
// nothing.
int shown_entry = -1;

bool is_long_format() {
    return display_mode != list_format::short_format;
}

// Draws only while the entry's page is on screen: with a page_size of 40, entry 45 gives 45 / 40 =
// 1 and is skipped unless current_page is 1.
void write_shown_figure(bar_choice highlight) {
    if (shown_entry < 0 || !is_long_format()) return;
    if (shown_entry / page_size != current_page) return;
    put_entry_figure(shown_entry, shown_figure, highlight);
}

// Clears error_code at the end, so a failed drive query that still led to a figure does not linger
// as the command's error.
void show_figure(uint64_t figure, int kind) {
    shown_figure = figure;
    shown_entry = cursor_index;
    write_shown_figure(with_bar);
    size_shown = static_cast<uint16_t>(kind);
    error_code = no_error;
}

// Only a remote drive has its tree walked; the others take the used bytes straight from
// disk_query. walked tells show_size whether error_code can come from a walk, in which case the
// figure is incomplete.
uint64_t size_of_drive_entry(int index, bool& walked) {
    char letter = entry_table[index].name[0];
    disk_info(letter, only_query);
    if (drive_class_at(index) != drive_class::remote) return disk_query.used;
    if (error_code != no_error) return disk_failed;
    // For drive D this starts as "D:\". The buffer has the full path size because the walk appends
    // names and search texts to it in place.
    char path[full_path_size] = {letter, ':', '\\', '\0'};
    tree_clusters = 0;
    highlight_shift_label(dispS_label);
    walked = true;
    return dir_tree_bytes(path);
}

// The disk query has to come first: dir_tree_bytes takes its cluster size from disk_query and
// fails when that is 0.
uint64_t size_of_directory_entry(int index) {
    disk_info(current_drive[0], only_query);
    char path[full_path_size];
    current_dir_text(path, full_path_size);
    append_backslash(path, full_path_size);
    append_entry_name(path, index, full_path_size);
    tree_clusters = 1;
    highlight_shift_label(dispS_label);
    return dir_tree_bytes(path);
}

}  // namespace

void redraw_size_figure(int index) {
    if (size_shown == 0 || index != shown_entry) return;
    // Whatever drew the line has wiped the figure: it is written again in
    // the line's normal colours, once.
    write_shown_figure(no_bar);
    // Only the on-show state ends here; shown_entry and shown_figure stay, so a later call with
    // redraw_figure can still draw the figure.
    size_shown = 0;
}

void show_size(int first) {
    if (!is_long_format()) {
        if (first != 0) beep();
        return;
    }
    if (first == 0) {
        write_shown_figure(no_bar);
        return;
    }
    int index = cursor_index;
    bool walked = false;
    uint64_t figure = 0;
    if (index < drive_entry_count) {
        figure = size_of_drive_entry(index, walked);
    } else if (entry_has_attr(index, dos_attr::directory)) {
        figure = size_of_directory_entry(index);
        walked = true;
    } else {
        beep();
        return;
    }
    // A walk that stopped early leaves only a partial sum, so it is dropped and the figure kept
    // from before stays as it was.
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
        write_shown_figure(no_bar);
        return;
    }
    disk_info(entry_table[cursor_index].name[0], only_query);
    show_figure(disk_query.free, free_shown_figure);
}

void toggle_drive_free() {
    drive_free_shown = drive_free_shown == 0 ? 1 : 0;
    for (int i = 0; i < drive_entry_count; ++i)
        draw_cursor_line(i, page_switch, no_bar);
    // The loop draws every drive line without the bar, the cursor's own included, so the cursor
    // line comes last to get its bar back.
    draw_cursor_line(cursor_index, page_switch, with_bar);
}

// Leaves disk_query filled for path's drive even when nothing is drawn, which
// show_destination_free relies on.
void refresh_free(const char* path) {
    if (error_code != no_error) return;
    disk_info(path[0], only_query);
    if (drive_number(path[0]) == drive_number(current_drive[0])) draw_free_and_used(disk_query);
    if (drive_free_shown == 0 || current_page != 0 || !is_long_format()) return;
    int index = find_drive_slot(path[0]);
    // An index outside the drive entries means the drive has no line in the list to update.
    if (index >= drive_entry_count) return;
    put_entry_figure(index, disk_query.free, index == cursor_index ? with_bar : no_bar);
}

void show_destination_free(const char* path) {
    if (error_code != no_error) return;
    // Must run before the figure is written, since it fills the disk_query.free read below.
    refresh_free(path);
    const screen_layout_record& l = screen_layout;
    uint8_t a = attribute_of(settings_block.attr_title);
    put_text(l.note_column, l.bottom_edge_row, a, " Destination ", keep_cursor);
    put_free_figure(disk_query.free, info_figure_width, l.note_value_column, l.bottom_edge_row, a);
    put_text(l.note_value_column + info_figure_width, l.bottom_edge_row, a, " bytes Free ", keep_cursor);
}

void clear_destination_free() {
    const screen_layout_record& l = screen_layout;
    draw_hline(l.note_column, l.bottom_edge_row, l.note_column + note_text_width - 1,
               attribute_of(settings_block.attr_frame), hline_ends::none);
}

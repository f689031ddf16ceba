/*
 * Runs the program as an endless cycle steered by redraw_level. Each pass first does the
 * rebuilding that level asks for, then shows a waiting note, refreshes the clock and labels, and
 * polls for one key. A level set while a key is dispatched therefore takes effect at the start of
 * the next pass.
 */
#include "core/main_loop.h"

#include "core/core_state.h"
#include "core/key_dispatch.h"
#include "core/screen_handover.h"
#include "errors/error_codes.h"
#include "fileops/message_line.h"
#include "panel/file_entries.h"
#include "panel/file_list.h"
#include "panel/info_area.h"
#include "panel/layout.h"
#include "panel/marks.h"
#include "panel/sort.h"
#include "screen/keyboard.h"
#include "screen/number_output.h"
#include "settings/settings_block.h"

namespace {

constexpr uint8_t directory_bit = 0x10;

// After going up, the cursor goes to the directory just left; only
// directories are searched, so a file of the same name does not catch it.
void restore_cursor_to_left_directory() {
    if (restore_pending == 0) return;
    // Cleared before the search, so a directory that is not found is not looked for again on later
    // rereads.
    restore_pending = 0;
    for (int i = drive_entry_count; i < entry_count; ++i) {
        if (entry_has_attr(i, directory_bit) && wild_match(restore_name, entry_table[i].name) &&
            wild_match(restore_ext, entry_table[i].ext)) {
            cursor_index = static_cast<int16_t>(i);
            return;
        }
    }
}

void reread_listing() {
    read_directory();
    // Sorting moves entries, so it must come before the cursor is set by index.
    sort_entries(sort_key);
    restore_cursor_to_left_directory();
    if (cursor_index >= entry_count) cursor_index = static_cast<int16_t>(entry_count - 1);
}

void redraw_screen() {
    blank_screen(attribute_of(settings_block.attr_background));
    compute_list_geometry();
    draw_info_frame();
    draw_info_values();
    draw_page(cursor_index, force_redraw);
    draw_cursor_line(cursor_index, page_switch, with_bar);
}

void update_clock() {
    uint16_t attribute =
        screen_layout.kind == layout_kind::wide ? settings_block.attr_clock_wide : settings_block.attr_title;
    put_clock(screen_layout.date_column, screen_layout.date_row, screen_layout.time_column,
              screen_layout.time_row, static_cast<uint8_t>(attribute));
}

void show_note_after_rebuild() {
    // Shown only after the rebuild, whose redraw would blank it, and emptied afterwards so that it
    // appears once.
    if (note_after_rebuild[0] == '\0') return;
    (void)show_message(note_after_rebuild);
    note_after_rebuild[0] = '\0';
}

}  // namespace

// Levels are cumulative: 3 rereads and redraws but skips the cursor and mark resets, 4 only
// redraws, and 0 or anything above 4 does nothing.
void rebuild(uint16_t level) {
    if (level == 0) return;
    if (level <= 1) cursor_to_start();
    if (level <= 2) reset_marks(clear_marks);
    if (level <= 3) reread_listing();
    if (level <= 4) redraw_screen();
}

void main_loop() {
    for (;;) {
        rebuild(redraw_level);
        // Reset before the key is dispatched, or a level set by the command would be lost.
        redraw_level = 0;
        show_note_after_rebuild();
        error_code = no_error;
        update_clock();
        draw_key_labels(mask_selector);
        uint16_t key_code = poll_key(extended_key_flag, shift_state);
        if (key_code != 0) dispatch_key(key_code);
    }
}

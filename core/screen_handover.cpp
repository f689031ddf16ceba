/*
 * Switches the screen between the user's state and the program's. enter_screen overwrites the
 * break state and palette, so torv_main saves both before calling it, and leave_screen puts them
 * back.
 */
#include "core/screen_handover.h"

#include "core/core_state.h"
#include "platform/dos.h"
#include "screen/keyboard.h"
#include "screen/video.h"
#include "settings/settings_block.h"

namespace {
constexpr uint8_t user_attribute = 0x07;
constexpr uint8_t exit_code_after_quit = 1;
}  // namespace

void blank_screen(uint8_t attribute) {
    for (int row = 0; row < screen_rows; ++row)
        put_text(0, row, attribute, spaces_of(screen_columns), keep_cursor);
    // The reserved line lies just below the counted rows, so its row number is screen_rows itself.
    bool status_line_reserved = screen_dbcs == 1 && screen_status_line == 0;
    if (status_line_reserved)
        put_text(0, screen_rows, user_attribute, spaces_of(screen_columns), keep_cursor);
}

void leave_screen() {
    set_break_state(user_break_state);
    palette_io(palette_write, user_palette);
    blank_screen(user_attribute);
    set_cursor_pos(0, 0);
    show_cursor(cursor_shown);
}

void enter_screen() {
    set_break_state(0);
    set_cursor_pos(0, 0);
    show_cursor(cursor_hidden);
    palette_io(palette_write, settings_block.palette);
}

void quit_program() {
    leave_screen();
    // Errors here are of no use to anyone: the program is ending.
    (void)dos_select_disk(static_cast<uint8_t>(start_directory.drive[0] - 'A'));
    // The path is empty when remember_start_directory found the drive too small; then only the
    // drive is selected.
    if (start_directory.path[0] != '\0') (void)dos_change_dir(start_directory.path);
    dos_terminate(exit_code_after_quit);
}

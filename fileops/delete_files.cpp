// D and Shift-F8: delete the marked files, or the file or empty directory
// under the cursor. Only files with no attribute or the archive attribute
// alone are deleted.
#include "fileops/delete_files.h"

#include "core/core_state.h"
#include "errors/error_codes.h"
#include "errors/error_popup.h"
#include "fileops/file_commands.h"
#include "panel/disk_info.h"
#include "panel/file_entries.h"
#include "panel/file_list.h"
#include "panel/layout.h"
#include "panel/marks.h"
#include "panel/paths.h"
#include "panel/size_display.h"
#include "platform/dos.h"
#include "screen/line_editor.h"
#include "screen/popup.h"
#include "screen/speaker.h"
#include "screen/video.h"
#include "settings/settings_block.h"

namespace {

// Where the parts of "Deleting NAME.EXT" stand after the message column:
// the name part and the extension at fixed places, as in the list.
constexpr int name_offset = 10;
constexpr int dot_offset = 18;
constexpr int ext_offset = 19;

bool is_deletable_attribute(uint8_t attr) {
    return attr == 0 || attr == dos_attr::archive;
}

bool is_directory_entry(int index) {
    uint8_t attr = entry_table[index].attr;
    return (attr & entry_kind::special) == 0 && (attr & dos_attr::directory) != 0;
}

void show_deleting(int index) {
    clear_message_row();
    const file_entry& entry = entry_table[index];
    int c = list_geometry.message_column;
    int row = screen_layout.message_row;
    uint8_t a = attribute_of(settings_block.attr_background);
    put_text(c, row, a, "Deleting ", 0);
    put_text(c + name_offset, row, a, entry.name, 0);
    if (entry.ext[0] == '\0') return;
    put_text(c + dot_offset, row, a, ".", 0);
    put_text(c + ext_offset, row, a, entry.ext, 0);
}

// Escape is looked for before each marked file, not before every entry of
// the table: a run of polls with nothing done between them is how the
// machine tells a program waiting for a key, and it would then rest between
// the entries.
void delete_marked_entries() {
    draw_cursor_line(cursor_index, same_page, with_bar);
    for (int i = 0; i < entry_count && error_code == no_error; ++i) {
        saved_cursor = static_cast<int16_t>(i);
        if (entry_table[i].mark == -1) continue;
        poll_user_break();
        if (error_code != no_error) break;
        show_deleting(i);
        if (delete_entry_file(i) == 0) refresh_free(current_drive);
    }
}

// DOS removes only an empty directory; whatever its reason for refusing,
// the user is told the directory is not empty.
void remove_directory(int index) {
    char name[full_path_size];
    copy_entry_name(name, index);
    dos_vector previous = critical_guard_begin();
    dos_result removed = dos_remove_dir(name);
    error_code = static_cast<int16_t>(critical_guard_end(previous));
    if (!removed.carry) {
        refresh_free(current_drive);
    } else if (error_code == no_error) {
        error_code = error::non_empty_directory;
    }
}

void delete_cursor_entry() {
    int index = cursor_index;
    if (!is_plain_file(index) && !is_directory_entry(index)) {
        beep();
        return;
    }
    saved_cursor = static_cast<int16_t>(index);
    char name[full_path_size];
    copy_entry_name(name, index);
    if (confirm("[Delete] ", name, "", settings_block.opt_delete_yes) != 0) {
        if (is_directory_entry(index)) {
            remove_directory(index);
        } else if (delete_entry_file(index) == 0) {
            refresh_free(current_drive);
        }
    }
    beep();
    show_error();
}

}  // namespace

void delete_command() {
    if (marked_count > 0) {
        delete_marked(settings_block.opt_delete_all_yes);
    } else {
        delete_cursor_entry();
    }
    clear_message_row();
    redraw_level = 2;
}

void delete_marked(int enter_confirms) {
    if (confirm("[Delete] Marked Files", "", "", enter_confirms) != 0) {
        delete_marked_entries();
    } else {
        beep();
    }
    clear_message_row();
    show_error();
    redraw_level = 2;
}

int delete_entry_file(int entry_index) {
    char path[full_path_size];
    current_dir_text(path);
    append_backslash(path);
    append_entry_name(path, entry_index);
    if (error_code != no_error) return -1;
    if (!is_deletable_attribute(entry_table[entry_index].attr)) {
        error_code = error::abnormal_attribute;
        return -1;
    }
    dos_vector previous = critical_guard_begin();
    dos_result deleted = dos_delete(path);
    error_code = static_cast<int16_t>(critical_guard_end(previous));
    return deleted.carry ? -1 : 0;
}

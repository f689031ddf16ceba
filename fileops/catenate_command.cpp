// F1 and F2: the marked files joined, in the order they were marked, into
// a file the user names; afterwards the sources may be deleted. The target
// takes the newest stamp among the sources (and itself when it existed).
#include <cstring>

#include "core/core_state.h"
#include "errors/error_codes.h"
#include "errors/error_popup.h"
#include "fileops/catenation.h"
#include "fileops/delete_files.h"
#include "fileops/file_commands.h"
#include "fileops/path_compare.h"
#include "panel/destination_prompts.h"
#include "panel/file_entries.h"
#include "panel/file_list.h"
#include "panel/find_file.h"
#include "panel/marks.h"
#include "panel/paths.h"
#include "panel/typed_long_names.h"
#include "screen/keyboard.h"
#include "screen/line_editor.h"
#include "screen/popup.h"
#include "screen/speaker.h"
#include "settings/settings_block.h"

namespace {

constexpr uint8_t read_only_access = 0;

int entry_with_mark(int mark) {
    for (int i = 0; i < entry_count; ++i)
        if (entry_table[i].mark == mark) return i;
    return -1;
}

void append_entry(int index, int binary, uint16_t& date, uint16_t& time) {
    saved_cursor = static_cast<int16_t>(index);
    char source[full_path_size];
    current_dir_text(source);
    append_backslash(source);
    append_entry_name(source, index);
    if (error_code != no_error) return;
    newest_stamp(date, time, source);
    draw_cursor_line(index, page_switch, with_bar);
    show_message("Catenating ", source);
    error_code = static_cast<int16_t>(catenate_append(source, input_line, binary));
    // A target made under a long name is named by its 8.3 path from here
    // on: the services that open it again know no long names.
    char kept[long_name_size];
    if (error_code == no_error) (void)shorten_typed_path(input_line, input_line_size, kept);
    draw_cursor_line(index, same_page, no_bar);
}

void stamp_target(uint16_t date, uint16_t time) {
    dos_result opened = dos_open(input_line, read_only_access);
    if (opened.carry) return;
    (void)dos_set_file_time(opened.ax, time, date);
    (void)dos_close(opened.ax);
}

// The target spelt without "." and ".." components, so that a marked file
// named through them (C:\DIR\.\A.TXT) is still seen as that file: joining
// a file onto itself would read what it writes until the disk is full.
void spell_target_plainly() {
    char plain[full_path_size];
    if (!normalize_path(input_line, plain, sizeof plain)) return;
    if (std::strlen(plain) == 2) append_backslash(plain);  // the root
    copy_text(input_line, plain, full_path_size - 1);
}

// What check_output_path found, turned into the join or its refusal.
void join_into_target(int binary, int kind) {
    switch (kind) {
        case output_path::new_file:
            catenate_marked(binary, 0);
            break;
        case output_path::plain_file:
            if (confirm("[Add files to] ", input_line, "", 1) != 0) {
                catenate_marked(binary, 1);
            } else {
                error_code = error::user_break;
            }
            break;
        case error::abnormal_attribute:
        case error::disk_full:
            error_code = static_cast<int16_t>(kind);
            break;
        default:
            error_code = error::drive_or_name;
            break;
    }
}

}  // namespace

void newest_stamp(uint16_t& date, uint16_t& time, const char* path) {
    dos_find_record record;
    if (!find_file(path, record)) return;
    if (record.date > date || (record.date == date && record.time > time)) {
        date = record.date;
        time = record.time;
    }
}

// Escape is looked for before each file, not before every mark number:
// numbers that no entry holds (marks taken back) cost no keyboard poll, so
// the machine never takes the join for a program waiting for a key.
void catenate_marked(int binary, int append) {
    uint16_t date = 0;
    uint16_t time = 0;
    if (append == 1) newest_stamp(date, time, input_line);
    draw_cursor_line(cursor_index, page_switch, no_bar);
    for (int n = 0; n < mark_counter && error_code == no_error; ++n) {
        int index = entry_with_mark(n);
        if (index < 0) continue;
        poll_user_break();
        if (error_code == no_error) append_entry(index, binary, date, time);
    }
    clear_message_row();
    stamp_target(date, time);
}

void catenate_command(int binary) {
    binary = binary != 0 ? 1 : 0;
    flush_keyboard();
    if (marked_count <= 0) {
        error_code = error::first_mark_file;
    } else {
        char prompt[64] = "[Catenate";
        if (binary != 0) std::strcat(prompt, " Binary");
        std::strcat(prompt, " Files] Input File Name > ");
        if (ask_destination(prompt, "[Catenate Files] to", "") == 0) {
            beep();
        } else {
            saved_cursor = cursor_index;
            spell_target_plainly();
            join_into_target(binary, check_output_path(input_line));
            if (error_code == no_error) delete_marked(settings_block.opt_catenate_delete_yes);
        }
    }
    show_error();
    redraw_level = 2;
}

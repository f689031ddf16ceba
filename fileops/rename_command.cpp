// R and Shift-F9: the plain file under the cursor gets a typed new name in
// the same directory. Every failure, a device error too, is a name error.
#include <cstring>

#include "core/core_state.h"
#include "errors/error_codes.h"
#include "errors/error_popup.h"
#include "fileops/file_commands.h"
#include "fileops/same_name_prompts.h"
#include "panel/file_entries.h"
#include "panel/paths.h"
#include "panel/typed_long_names.h"
#include "platform/dos.h"
#include "screen/keyboard.h"
#include "screen/line_editor.h"
#include "screen/popup.h"
#include "screen/speaker.h"

namespace {

constexpr int syntax_alone = -1;
constexpr int entry_name_size = 13;

bool is_plain_attribute(uint8_t attr) {
    return attr == 0 || attr == dos_attr::archive;
}

// dir, a backslash and name; false (a name error) when it does not fit.
bool path_in(char* path, const char* dir, const char* name) {
    return join_path(path, dir, name) != 0;
}

// A new name typed long is the user's own, in the case typed, where DOS
// has long names.
bool is_typed_long_name(const char* dir) {
    return is_long_component(input_line) && long_names_on(dir);
}

// The new name asked for, upper-cased (unless it is a long one) and
// confirmed; false when the user declined or left.
bool ask_new_name(const char* dir, const char* name) {
    char text[64] = "[Rename] ";
    std::strcat(text, name);
    char prompt[64];
    copy_text(prompt, text, sizeof prompt - 1);
    std::strcat(prompt, "  Input new name > ");
    if (prompt_input(prompt) == -1) return false;
    if (!is_typed_long_name(dir)) upcase_text(input_line);
    return confirm(text, "to ", input_line, 1) != 0;
}

// Every failure of the rename, a device error too, is a name error.
void guarded_rename(dos_result (*service)(const char*, const char*), const char* from, const char* to) {
    dos_vector previous = critical_guard_begin();
    dos_result renamed = service(from, to);
    error_code = static_cast<int16_t>(critical_guard_end(previous));
    if (renamed.carry) error_code = error::drive_or_name;
}

void rename_to_long_name(const char* dir, const char* name) {
    char old_path[full_path_size];
    char new_path[long_path_size];
    copy_text(new_path, dir, long_path_size - 1);
    append_backslash(new_path, long_path_size);
    if (!path_in(old_path, dir, name) || append_text(new_path, input_line, long_path_size) == 0) {
        error_code = error::drive_or_name;
        return;
    }
    guarded_rename(dos_long_rename, old_path, new_path);
}

void rename_entry(const char* dir, const char* name) {
    if (is_typed_long_name(dir)) {
        rename_to_long_name(dir, name);
        return;
    }
    char old_path[full_path_size];
    char new_path[full_path_size];
    int length = static_cast<int>(std::strlen(input_line));
    if (accept_new_name(length, dir, input_line, syntax_alone) == 0 || !path_in(old_path, dir, name) ||
        !path_in(new_path, dir, input_line)) {
        error_code = error::drive_or_name;
        return;
    }
    guarded_rename(dos_rename, old_path, new_path);
}

}  // namespace

void rename_command() {
    flush_keyboard();
    char dir[full_path_size];
    current_dir_text(dir);
    saved_cursor = cursor_index;
    if (!is_plain_attribute(entry_table[cursor_index].attr)) {
        beep();
    } else {
        char name[entry_name_size];
        copy_entry_name(name, cursor_index, sizeof name);
        if (ask_new_name(dir, name)) {
            rename_entry(dir, name);
            if (error_code == no_error) {
                redraw_level = 2;
            } else {
                error_code = error::drive_or_name;
            }
        }
    }
    show_error();
}

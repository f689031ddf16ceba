// Every drive change goes through the drive test first, so that an empty
// floppy drive gives a message instead of DOS's own prompt; DOS's default
// drive and its directory always follow the panel's.
#include "panel/drive_change.h"

#include <cstring>

#include "core/core_state.h"
#include "errors/error_codes.h"
#include "errors/error_popup.h"
#include "panel/destination_prompts.h"
#include "panel/file_entries.h"
#include "panel/file_list.h"
#include "panel/paths.h"
#include "panel/size_display.h"
#include "platform/dos.h"
#include "screen/keyboard.h"
#include "screen/line_editor.h"
#include "screen/popup.h"
#include "screen/speaker.h"
#include "screen/video.h"
#include "settings/settings_block.h"

namespace {

constexpr int wild_card_length = 12;
constexpr int wild_window_width = 40;
constexpr int wild_field_blanks = 38;
constexpr uint16_t typed_mask = 4;

struct saved_path {
    char text[sizeof current_path];
};

saved_path keep_current_path() {
    saved_path kept;
    std::memcpy(kept.text, current_path, sizeof current_path);
    return kept;
}

void put_back_current_path(const saved_path& kept) {
    std::memcpy(current_path, kept.text, sizeof current_path);
}

// The drive's current directory is read first: that tests the drive. A
// name that does not fit the panel's path, or that DOS cannot enter, puts
// the old path back.
void enter_directory(const saved_path& kept) {
    if (resolve_path(current_drive) == -1) return;
    append_backslash(current_path, sizeof current_path);
    append_entry_name(current_path, cursor_index, sizeof current_path);
    if (error_code == no_error && change_dir(current_path) == -1) error_code = error::drive_or_name;
    if (error_code != no_error) put_back_current_path(kept);
}

void enter_drive() {
    char letter = entry_table[cursor_index].name[0];
    uint8_t find_record[sizeof(dos_find_record)];
    error_code = static_cast<int16_t>(drive_ready(letter, find_record));
    if (error_code != no_error) {
        draw_cursor_line(cursor_index, page_switch, with_bar);
        return;
    }
    current_drive[0] = letter;
    set_drive(current_drive);
    reread_current_dir();
}

void change_to_typed_path() {
    uint8_t find_record[sizeof(dos_find_record)];
    error_code = static_cast<int16_t>(drive_ready(input_line[0], find_record));
    if (error_code != no_error) return;
    set_drive(input_line);
    if (change_dir(resolved_path) == -1) {
        error_code = error::drive_or_name;
        set_drive(current_drive);
        return;
    }
    reread_current_dir();
}

bool has_dot(const char* text) {
    for (int i = 0; text[i] != '\0'; i += character_length(text, i))
        if (text[i] == '.') return true;
    return false;
}

// The typed wild card, upper-cased; -1 after Esc. A text without a dot is
// refused with two beeps, and so, with its text emptied, is Esc.
int read_wild_card(int x, int y, char* buffer) {
    int r = 0;
    do {
        put_text(x + 2, y, attribute_of(settings_block.attr_popup_text), spaces_of(wild_field_blanks), 0);
        buffer[0] = '\0';
        r = edit_line("[Wild card] Input Entry > ", x + 2, y, buffer, wild_card_length);
        if (r != -1) upcase_text(buffer);
        if (has_dot(buffer)) return r;
        beep();
        beep();
    } while (r != -1);
    return r;
}

}  // namespace

void enter_entry() {
    size_shown = 0;
    flush_keyboard();
    saved_cursor = cursor_index;
    saved_path kept = keep_current_path();
    uint8_t attr = entry_table[cursor_index].attr;
    if (entry_has_attr(cursor_index, dos_attr::directory)) {
        enter_directory(kept);
    } else if (attr == entry_kind::parent) {
        go_parent();
    } else if (attr == entry_kind::drive) {
        enter_drive();
    }
    beep();
    if (error_code == no_error) redraw_level = 1;
    show_error();
}

void go_parent() {
    saved_path kept = keep_current_path();
    char child[component_size];
    (void)last_component(current_path, child);
    cut_last_component(current_path);
    if (current_path[0] == '\0') std::strcpy(current_path, "\\");
    if (change_dir(current_path) == -1) {
        error_code = error::drive_or_name;
        put_back_current_path(kept);
        return;
    }
    split_name_ext(child, restore_ext);
    copy_text(restore_name, child, sizeof restore_name - 1);
    restore_pending = 1;
}

// In a root the bar goes to the current drive's entry, so that the root is
// read again; elsewhere to "..".
void parent_key() {
    cursor_to_start();
    enter_entry();
}

void root_key() {
    size_shown = 0;
    std::strcpy(current_path, "\\");
    (void)change_dir(current_path);
    redraw_level = 1;
    beep();
}

void current_change() {
    size_shown = 0;
    saved_cursor = cursor_index;
    if (ask_destination("[Current Change] Input New Drive > ", "[Current Change]", "to ") != 0) {
        char last[component_size];
        (void)last_component(input_line, last);
        if (std::strcmp(last, "..") == 0) {
            go_parent();
        } else if (std::strcmp(last, ".") != 0) {
            change_to_typed_path();
        }
        redraw_level = 1;
    }
    beep();
    show_error();
}

void wild_card_input() {
    flush_keyboard();
    saved_cursor = cursor_index;
    int x = 0;
    int y = 0;
    popup_open(wild_window_width, 1, x, y);
    char buffer[input_line_size];
    int r = read_wild_card(x, y, buffer);
    popup_close(1);
    if (r == -1) return;
    char ext[sizeof wild_ext_mask];
    split_name_ext(buffer, ext);
    copy_text(wild_name_mask, buffer, sizeof wild_name_mask - 1);
    std::memcpy(wild_ext_mask, ext, sizeof wild_ext_mask);
    mask_selector = typed_mask;
    redraw_level = 2;
}

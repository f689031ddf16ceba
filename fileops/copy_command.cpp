// The copy command: the marked files, the file under the cursor, or (with
// nothing marked and the bar on a directory or drive) the tree below it.
#include "core/core_state.h"
#include "errors/error_codes.h"
#include "errors/error_popup.h"
#include "fileops/copy_one_file.h"
#include "fileops/copy_outcome.h"
#include "fileops/directory_copy.h"
#include "fileops/file_commands.h"
#include "fileops/message_line.h"
#include "fileops/path_compare.h"
#include "panel/destination_prompts.h"
#include "panel/disk_info.h"
#include "panel/file_entries.h"
#include "panel/file_list.h"
#include "panel/long_name_line.h"
#include "panel/marks.h"
#include "panel/paths.h"
#include "panel/size_display.h"
#include "screen/keyboard.h"
#include "screen/line_editor.h"
#include "screen/popup.h"
#include "screen/speaker.h"

namespace {

constexpr int end_pause_ticks = 30;

struct copy_texts {
    const char* title;
    const char* prompt;
};

copy_texts texts_of(int variant) {
    if (variant == copy_variant::make_dir) return {"[Make Dir Copy]", "[Make Dir Copy] Input Drive, Path > "};
    return {"[Copy]", "[Copy] Input Drive, Path > "};
}

// The destination the user typed names the panel's own directory, however
// spelled: copying into it would write each file over itself.
bool same_directory(const char* source_dir, const char* dest) {
    if (same_path_error(source_dir, dest)) return true;
    if (relation_of(source_dir, dest) != path_relation::same) return false;
    error_code = error::drive_or_name;
    return true;
}

bool ask_copy_destination(const copy_texts& texts, const char* source_dir) {
    if (!ask_destination(texts.prompt, texts.title, " to ")) return false;
    return !same_directory(source_dir, input_line);
}

void copy_marked_files(const char* source_dir, int variant) {
    draw_cursor_line(cursor_index, page_switch, no_bar);
    hold_long_names(true);
    char name[component_size];
    for (int k = 0; k < mark_counter && error_code == no_error; ++k) {
        for (int i = 0; i < entry_count && error_code == no_error; ++i) {
            if (entry_table[i].mark != k) continue;
            saved_cursor = static_cast<int16_t>(i);
            blank_message_line();
            draw_cursor_line(i, page_switch, with_bar);
            copy_entry_name(name, i, sizeof name);
            show_destination_free(input_line);
            copy_one_file(source_dir, input_line, name, i, variant);
            draw_cursor_line(i, page_switch, no_bar);
        }
    }
    hold_long_names(false);
}

copy_outcome marked_branch(const char* source_dir, int variant) {
    if (!ask_copy_destination(texts_of(variant), source_dir)) return copy_outcome::nothing;
    if (variant == copy_variant::plain) {
        if (path_kind(input_line, "") != path_is::directory) error_code = error::drive_or_name;
    } else {
        (void)make_dir_path(input_line);
    }
    if (error_code == no_error) copy_marked_files(source_dir, variant);
    return copy_outcome::done;
}

// A typed destination that is not a directory: the file's own name means
// the directory above it; another name is the new file's full name, after
// the user agrees.
void take_typed_name(const char* source_dir, const char* name, path_is kind) {
    if (kind == path_is::nothing && !parent_is_directory(input_line)) {
        error_code = error::drive_or_name;
        return;
    }
    char last[component_size];
    (void)last_component(input_line, last);
    if (wild_match(name, last)) {
        cut_last_component(input_line);
        // The file itself, named by its own path: it would be written over
        // itself.
        char dir[full_path_size];
        copy_text(dir, input_line, full_path_size - 1);
        if (dir[2] == '\0') append_backslash(dir, sizeof dir);
        (void)same_directory(source_dir, dir);
        return;
    }
    const char* title = kind == path_is::nothing ? "[Rename Copy]" : "[Rename OverWrite Copy]";
    if (confirm(title, " to ", input_line, 1))
        copy_condition = kind == path_is::nothing ? copy_rule::typed_new : copy_rule::typed_existing;
    else
        error_code = error::user_break;
}

copy_outcome single_branch(const char* source_dir, int variant) {
    if (!ask_copy_destination(texts_of(variant), source_dir)) return copy_outcome::nothing;
    char name[component_size];
    copy_entry_name(name, cursor_index, sizeof name);
    path_is kind = path_kind(input_line, "");
    if (variant == copy_variant::plain) {
        if (kind != path_is::directory) take_typed_name(source_dir, name, kind);
    } else if (kind == path_is::file) {
        error_code = error::drive_or_name;
    } else {
        (void)make_dir_path(input_line);
    }
    if (error_code == no_error) {
        blank_message_line();
        show_destination_free(input_line);
        hold_long_names(true);
        copy_one_file(source_dir, input_line, name, cursor_index, variant);
        hold_long_names(false);
        beep();
    }
    return copy_outcome::done;
}

void clear_marks_on_screen() {
    reset_marks(clear_marks);
    draw_page_marks();
    draw_mark_totals();
}

void end_of_copy(copy_outcome outcome) {
    if (outcome == copy_outcome::done) show_destination_free(input_line);
    beep();
    if (outcome == copy_outcome::user_break) error_code = error::user_break;
    show_error();
    if (outcome != copy_outcome::nothing) redraw_level = input_line[0] == current_drive[0] ? 2 : 3;
    // The marks that the next pass clears go from the screen before the
    // pause: a key struck after it must not meet marks that are gone.
    if (redraw_level == 2) clear_marks_on_screen();
    settle_keys(end_pause_ticks);
    clear_destination_free();
    blank_message_line();
    // Nothing is drawn again after a copy that never began: the row goes
    // back to the name under the bar.
    if (outcome == copy_outcome::nothing) show_long_name(cursor_index);
}

bool is_tree_entry(int index) {
    return index < drive_entry_count || entry_has_attr(index, dos_attr::directory);
}

}  // namespace

void copy_command(int variant) {
    copy_condition = copy_rule::not_chosen;
    char source_dir[source_dir_size];
    current_dir_text(source_dir, sizeof source_dir);
    saved_cursor = cursor_index;
    copy_outcome outcome;
    if (marked_count > 0) {
        outcome = marked_branch(source_dir, variant);
    } else if (is_plain_file(cursor_index) && entry_table[cursor_index].mark == -1) {
        outcome = single_branch(source_dir, variant);
    } else if (variant == copy_variant::plain && is_tree_entry(cursor_index)) {
        outcome = dircopy_branch(source_dir);
    } else {
        // Nothing to copy: the beep, then the end every copy has (a second
        // beep and the pause).
        beep();
        outcome = copy_outcome::nothing;
    }
    end_of_copy(outcome);
}

/*
 * Asks what to do when a copy meets a file of the same name, and tests a new name typed for the
 * copy. The rename popup loops through editing, a yes/no question and accept_new_name until a name
 * passes or the loop is broken off. error_code decides whether that loop goes on and what it
 * returns, so it must be no_error on entry.
 */
#include "fileops/same_name_prompts.h"

#include <cstring>

#include "errors/error_codes.h"
#include "fileops/copy_engine.h"
#include "fileops/copy_one_file.h"
#include "panel/file_entries.h"
#include "panel/file_list.h"
#include "panel/paths.h"
#include "platform/dos.h"
#include "screen/keyboard.h"
#include "screen/line_editor.h"
#include "screen/popup.h"
#include "screen/speaker.h"
#include "screen/video.h"
#include "settings/settings_block.h"

namespace {

constexpr int menu_height = 11;
constexpr int hint_row = 4;
constexpr int item_column = 7;
constexpr int name_popup_width = 70;
constexpr int name_popup_height = 3;
constexpr int name_column = 9;    // everything of the name popup starts here
constexpr int name_room = 61;     // cells from there to the frame
constexpr int dir_column = 13;    // the directory after "In  "
constexpr int longest_name = 12;  // 8.3

// text written at most up to the popup's frame.
void put_in_popup(int column, int row, uint8_t attribute, const char* text, int room) {
    char shown[full_path_size + 32];
    // One byte of shown is kept for the NUL, however much room the caller gives.
    int limit = room < static_cast<int>(sizeof shown) - 1 ? room : static_cast<int>(sizeof shown) - 1;
    copy_cut(shown, text, limit);
    put_text(column, row, attribute, shown, 0);
}

// Position of the first single-byte dot of name, -1 when none.
int first_dot(const char* name) {
    for (int i = 0; name[i] != '\0'; i += character_length(name, i))
        if (name[i] == '.') return i;
    return -1;
}

// length must be the length of name. README.TXT has length 10 and its dot at 6: six characters
// before the dot, and 10 - 6 = 4 for the dot and extension, so it passes. A name starting with a
// dot is refused.
bool valid_short_name(int length, const char* name) {
    if (length < 1 || length > longest_name) return false;
    int dot = first_dot(name);
    if (dot < 0) return length <= 8;
    return dot >= 1 && dot <= 8 && length - dot <= 4;
}

// One key through DOS; the second byte of an extended key is taken too.
uint8_t read_answer() {
    // Keys struck before the question appeared must not answer it.
    flush_keyboard();
    uint8_t c = dos_read_char_no_echo();
    if (c == 0) (void)dos_read_char_no_echo();
    return c;
}

}  // namespace

int ask_copy_condition(const char* name) {
    static const char* const items[4] = {"Newer     Copy", "Rename    Copy", "Overwrite Copy",
                                         "Does not  Copy"};
    uint8_t text = attribute_of(settings_block.attr_popup_text);
    uint8_t item = attribute_of(settings_block.attr_popup_item);
    // The attribute warning stands last, though it belongs on row 2, so that passing a count of 3
    // leaves out just this line.
    const menu_header_line with_warning[] = {
        {0, 7, text, name},
        {1, 2, item, "File with Same Name Exists"},
        {3, 2, text, "Choose File Copy Condition"},
        {2, 2, text, "And Attribute is Abnormal"},
    };
    int chosen =
        choice_menu(menu_height, with_warning, target_attr_abnormal ? 4 : 3, hint_row, item_column, items);
    draw_cursor_line(cursor_index, page_switch, no_bar);
    if (chosen < 0) error_code = error::user_break;
    return chosen;
}

int ask_new_copy_name(const char* name, const char* dest_dir, char* new_name_out) {
    int x = 0;
    int y = 0;
    popup_open(name_popup_width, name_popup_height, x, y);
    uint8_t text = attribute_of(settings_block.attr_popup_text);
    uint8_t item = attribute_of(settings_block.attr_popup_item);
    put_text(x + name_column, y, text, name, 0);
    put_text(x + 22, y, item, "File with Same Name Exists", 0);
    put_text(x + name_column, y + 1, text, "In  ", 0);
    put_in_popup(x + dir_column, y + 1, item, dest_dir, name_popup_width - dir_column);

    char edited[component_size];
    // Filled once, before the loop, so a refused name stays in the field to be corrected.
    copy_text(edited, name, longest_name);
    for (;;) {
        // The question of the round before may still stand here.
        put_text(x + name_column, y + 2, text, spaces_of(name_room), 0);
        int length = edit_line("Input New File Name > ", x + name_column, y + 2, edited, longest_name);
        if (length < 0) {
            error_code = error::user_break;
            break;
        }
        upcase_text(edited);
        char question[full_path_size + 32] = "Rename Copy To ";
        if (!append_text(question, dest_dir, sizeof question)) break;
        append_backslash(question, sizeof question);
        if (!append_text(question, edited, sizeof question) ||
            !append_text(question, "  OK? (y/n)", sizeof question))
            break;
        put_text(x + name_column, y + 2, text, spaces_of(name_room), 0);
        put_in_popup(x + name_column, y + 2, text, question, name_room);
        // Puts the cursor on the y of "(y/n)". A question of 34 characters starts at x + 9, so its
        // y, the fourth from the end, is at x + 39. A question cut at the frame gets the field's
        // last cell instead.
        int answer_column = x + 5 + static_cast<int>(std::strlen(question));
        int last_column = x + name_column + name_room - 1;
        show_cursor(1);
        set_cursor_pos(answer_column < last_column ? answer_column : last_column, y + 2);
        uint8_t answer = read_answer();
        if (answer == 'Y' || answer == 'y' || answer == key::enter) {
            if (accept_new_name(length, dest_dir, edited, 1)) break;
            beep();
        }
        // A refusal that set no error, or an answer other than yes, leads back to editing.
        if (error_code != no_error) break;
    }
    popup_close(name_popup_height);
    draw_cursor_line(cursor_index, page_switch, no_bar);
    if (error_code != no_error) return -1;
    // Written only on success; new_name_out needs room for 12 characters and the NUL.
    copy_text(new_name_out, edited, longest_name);
    return 1;
}

int accept_new_name(int length, const char* dir, const char* name, int mode) {
    if (!valid_short_name(length, name)) return 0;
    if (mode == -1) return 1;
    // A name already held by a file is refused before try_create is called on it.
    if (path_kind(dir, name) == path_is::file) return 0;
    char path[full_path_size] = "";
    if (!join_path(path, dir, name, sizeof path)) return 0;
    uint16_t result = try_create(path);
    if (result == 255) return 1;
    // These two set error_code, which ends the caller's asking; after other failures the user may
    // try another name.
    if (result == dos_error::too_many_open_files) error_code = error::insufficient_memory;
    if (result == dos_error::access_denied) error_code = error::disk_full;
    return 0;
}

// F3 and F4: the file under the cursor cut into pieces in a directory the
// user names. All 100 piece names are checked before the first piece is
// written, so the split never overwrites a file.
#include <cstdlib>
#include <cstring>

#include "core/core_state.h"
#include "errors/error_codes.h"
#include "errors/error_popup.h"
#include "fileops/file_commands.h"
#include "fileops/file_split.h"
#include "panel/destination_prompts.h"
#include "panel/file_entries.h"
#include "panel/file_list.h"
#include "panel/marks.h"
#include "panel/paths.h"
#include "screen/line_editor.h"
#include "screen/popup.h"
#include "screen/speaker.h"
#include "screen/video.h"
#include "settings/settings_block.h"

namespace {

// The texts of the two kinds, by_size as the index.
struct split_kind {
    const char* title;
    const char* unit;
    const char* default_count;
    const char* prompt_part;
};
constexpr split_kind split_kinds[] = {
    {"File Split by Lines", "Lines", "500", "Lines]"},
    {"File Split by Size", "Kbytes", "100", "Size]"},
};

constexpr int count_window_width = 30;
constexpr int count_window_height = 4;
constexpr int count_max_length = 6;

// The destination, a backslash and the cursor entry's name part.
void piece_base_name(char* path) {
    char name[sizeof entry_table[0].name];
    copy_text(name, entry_table[cursor_index].name, sizeof name - 1);
    (void)join_path(path, input_line, name);
}

// What was typed, read as a decimal number from its start (blanks and a
// sign allowed); a negative number becomes a very large count.
uint32_t typed_count(const char* text) {
    return static_cast<uint32_t>(std::strtol(text, nullptr, 10));
}

// Asks for N until it is not 0; 0 after Esc. A 0 (or a text that does not
// start with a number) would give no pieces at all, so it is refused with a
// beep and the question comes back.
uint32_t ask_piece_count(const split_kind& kind) {
    for (;;) {
        int x = 0;
        int y = 0;
        popup_open(count_window_width, count_window_height, x, y);
        uint8_t text = attribute_of(settings_block.attr_popup_text);
        put_text(x + 4, y, text, kind.title, 0);
        put_text(x + 4, y + 1, text, "Input desired Number", 0);
        put_text(x + 14, y + 3, text, kind.unit, 0);
        char number[count_max_length + 1];
        copy_text(number, kind.default_count, count_max_length);
        int length = edit_line("", x + 7, y + 3, number, count_max_length);
        popup_close(count_window_height);
        if (length == -1) return 0;
        uint32_t count = typed_count(number);
        if (count != 0) return count;
        beep();
    }
}

// The checks before anything is written; false when the split must stop
// here (a refusal already shown or answered with a beep).
bool prepare_split(int by_size, char* pieces) {
    if (marked_count > 0) {
        error_code = error::clear_mark_file;
        show_error();
        return false;
    }
    char prompt[64] = "[File Split by ";
    std::strcat(prompt, split_kinds[by_size].prompt_part);
    std::strcat(prompt, " To Drive, Path > ");
    if (ask_destination(prompt, "[Make split file]", "in ") == 0) {
        beep();
        return false;
    }
    if (check_output_path(input_line) != output_path::directory) error_code = error::drive_or_name;
    if (error_code == no_error) piece_base_name(pieces);
    if (error_code == no_error) error_code = static_cast<int16_t>(check_piece_names(pieces));
    if (error_code != no_error) {
        show_error();
        return false;
    }
    return true;
}

}  // namespace

void split_command(int by_size) {
    by_size = by_size != 0 ? 1 : 0;
    saved_cursor = cursor_index;
    char pieces[full_path_size];
    if (!prepare_split(by_size, pieces)) return;
    uint32_t count = ask_piece_count(split_kinds[by_size]);
    if (count == 0) {
        beep();
        return;
    }
    char source[full_path_size];
    copy_entry_name(source, cursor_index);
    if (by_size != 0) count *= settings_block.opt_kilo_1024 != 0 ? 1024u : 1000u;
    split_file(source, pieces, count, by_size);
    clear_message_row();
    beep();
    show_error();
    redraw_level = 2;
}

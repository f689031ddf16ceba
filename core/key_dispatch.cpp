// The key table. Letters are told apart by shift_state, not by their case,
// so "C" under Caps Lock without Shift copies. A command's redraw is the
// redraw_level it leaves for the next pass.
#include "core/key_dispatch.h"

#include <cstddef>

#include "core/core_state.h"
#include "core/screen_handover.h"
#include "errors/error_codes.h"
#include "errors/error_popup.h"
#include "fileops/external_programs.h"
#include "fileops/file_commands.h"
#include "panel/drive_change.h"
#include "panel/file_entries.h"
#include "panel/file_list.h"
#include "panel/layout.h"
#include "panel/marks.h"
#include "panel/paths.h"
#include "panel/size_display.h"
#include "panel/sort.h"
#include "screen/keyboard.h"
#include "screen/popup.h"
#include "settings/settings_menu.h"

namespace {

enum class when : uint8_t { always, shift_held, otherwise };

struct key_binding {
    uint16_t key_code;
    when condition;
    // The lower-row label drawn as active before the command, -1 none.
    int8_t shift_label;
    void (*run)();
};

template <uint16_t selector>
void select_mask() {
    mask_selector = selector;
    redraw_level = 1;
}

void nothing() {}
void quit() {
    quit_program();
}
void tab_mark() {
    mark_and_stay();
    settle_keys(4);
}
void wild_card_key() {
    draw_key_labels(4);
    wild_card_input();
}
void show_size_first() {
    show_size(new_figure);
}
void show_drive_free_first() {
    show_drive_free(new_figure);
}

// Letters stand once, in upper case: binding_for folds the case first.
constexpr key_binding key_table[] = {
    // The cursor: arrows and their WordStar control keys; Shift with the
    // vertical ones turns the page.
    {key::up, when::shift_held, -1, page_forward},
    {key::ctrl_e, when::shift_held, -1, page_forward},
    {key::up, when::otherwise, -1, cursor_up},
    {key::ctrl_e, when::otherwise, -1, cursor_up},
    {key::down, when::shift_held, -1, page_back},
    {key::ctrl_x, when::shift_held, -1, page_back},
    {key::down, when::otherwise, -1, cursor_down},
    {key::ctrl_x, when::otherwise, -1, cursor_down},
    {key::right, when::always, -1, column_right},
    {key::ctrl_d, when::always, -1, column_right},
    {key::left, when::always, -1, column_left},
    {key::ctrl_s, when::always, -1, column_left},
    {key::page_up, when::always, -1, page_forward},
    {key::ctrl_r, when::always, -1, page_forward},
    {key::page_down, when::always, -1, page_back},
    {key::ctrl_c, when::always, -1, page_back},

    // Marks.
    {key::home, when::always, -1, [] { reset_marks(toggle_marks); }},
    {key::end, when::always, -1, invert_marks},
    {key::space, when::always, -1, mark_and_down},
    {key::tab, when::always, -1, tab_mark},

    // Entering, leaving and the settings.
    {key::enter, when::always, -1, enter_key_command},
    {key::esc, when::always, -1, quit},
    {'Q', when::always, -1, quit},
    {'A', when::always, -1, settings_menu},

    // The upper key row: catenate, split, the wild card and the masks.
    {key::f1, when::always, -1, [] { catenate_command(catenate_mode::text); }},
    {key::f2, when::always, -1, [] { catenate_command(catenate_mode::binary); }},
    {key::f3, when::always, -1, [] { split_command(split_mode::by_lines); }},
    {key::f4, when::always, -1, [] { split_command(split_mode::by_kilobytes); }},
    {key::f5, when::always, -1, wild_card_key},
    {'W', when::always, -1, wild_card_input},
    {key::f6, when::always, -1, select_mask<5>},
    {key::f7, when::always, -1, select_mask<6>},
    {key::f8, when::always, -1, select_mask<7>},
    {key::f9, when::always, -1, select_mask<8>},
    {key::f10, when::always, -1, select_mask<9>},
    {key::f11, when::always, -1, select_mask<10>},
    {key::f12, when::always, -1, select_mask<11>},

    // The lower key row and the letters that do the same.
    {key::shift_f1, when::always, 0, current_change},
    {'L', when::always, -1, current_change},
    {key::shift_f2, when::always, 1, sort_menu},
    {'S', when::shift_held, 11, show_size_first},
    {'S', when::otherwise, -1, sort_menu},
    {key::shift_f3, when::always, -1, [] { run_tool(tool::viewer); }},
    {'T', when::always, -1, [] { run_tool(tool::viewer); }},
    {'V', when::always, -1, [] { run_tool(tool::viewer); }},
    {key::shift_f4, when::always, -1, [] { run_tool(tool::editor); }},
    {'E', when::always, -1, [] { run_tool(tool::editor); }},
    {key::shift_f5, when::always, -1, [] { run_tool(tool::binary_editor); }},
    {'B', when::always, -1, [] { run_tool(tool::binary_editor); }},
    {key::shift_f6, when::always, 5, [] { copy_command(copy_variant::plain); }},
    {key::shift_f7, when::always, 6, [] { copy_command(copy_variant::make_dir); }},
    {'C', when::shift_held, -1, [] { copy_command(copy_variant::make_dir); }},
    {'C', when::otherwise, -1, [] { copy_command(copy_variant::plain); }},
    {key::shift_f8, when::always, 7, delete_command},
    {'D', when::always, -1, delete_command},
    {key::shift_f9, when::always, 8, rename_command},
    {'R', when::always, -1, rename_command},
    {key::shift_f10, when::always, -1, dos_command},
    {'H', when::always, -1, dos_command},
    {key::shift_f11, when::always, 10, make_dir_command},
    {'M', when::always, -1, make_dir_command},
    {key::shift_f12, when::always, 11, show_size_first},

    // Figures in the list. F and N without Shift do nothing, but they are
    // keys the table knows: an unknown key costs a test of the current
    // directory, and must not bring up an error for a key typed by mistake.
    {'F', when::shift_held, -1, show_drive_free_first},
    {'F', when::otherwise, -1, nothing},
    {'N', when::shift_held, -1, toggle_drive_free},
    {'N', when::otherwise, -1, nothing},
    {'Z', when::always, -1, toggle_display_mode},
};

bool applies(const key_binding& binding, uint16_t key_code) {
    if (binding.key_code != key_code) return false;
    switch (binding.condition) {
        case when::shift_held:
            return is_shift_held();
        case when::otherwise:
            return !is_shift_held();
        default:
            return true;
    }
}

// Letters are told apart by the shift state, not by their case.
uint16_t folded_case(uint16_t key_code) {
    return key_code <= 0x7F ? static_cast<uint16_t>(upper(static_cast<char>(key_code))) : key_code;
}

const key_binding* binding_for(uint16_t key_code) {
    key_code = folded_case(key_code);
    for (const key_binding& binding : key_table) {
        if (applies(binding, key_code)) return &binding;
    }
    return nullptr;
}

// A key the table does not know costs a test of the current directory; only
// Backspace and "\" then do something.
void other_key(uint16_t key_code) {
    if (verify_current_dir() != 1) return;
    if (key_code == key::backspace) parent_key();
    if (key_code == '\\') root_key();
}

}  // namespace

void dispatch_key(uint16_t key_code) {
    const key_binding* binding = binding_for(key_code);
    if (binding == nullptr) {
        other_key(key_code);
        return;
    }
    if (binding->shift_label >= 0) highlight_shift_label(binding->shift_label);
    binding->run();
}

int verify_current_dir() {
    saved_cursor = cursor_index;
    char full_path[full_path_size];
    current_dir_text(full_path);
    uint8_t find_record[43];
    if (drive_ready(current_drive[0], find_record) == no_error && resolve_path(full_path) == 1) return 1;
    error_code = error::drive_or_name;
    show_error();
    return 0;
}

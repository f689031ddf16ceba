// The run-time options menu: ten option words switched between their two
// values on a working copy; Enter applies the copy, Esc throws it away.
// Nothing reaches the program file.
#include "settings/settings_menu.h"

#include <cstddef>
#include <cstring>

#include "core/core_state.h"
#include "panel/file_entries.h"
#include "panel/info_area.h"
#include "panel/layout.h"
#include "panel/sort.h"
#include "screen/keyboard.h"
#include "screen/popup.h"
#include "screen/speaker.h"
#include "screen/video.h"
#include "settings/settings_block.h"

namespace {

constexpr int line_count = 10;
constexpr int menu_width = 30;
constexpr int menu_height = 13;
constexpr int first_text_offset = 20;
constexpr int second_text_offset = 25;
constexpr int first_line_offset = 3;

// The one line whose on value is -1 rather than 1.
constexpr int sort_dir_line = 5;
constexpr int country_line = 6;

const char* const line_labels[line_count] = {
    "Verify Copy",   "Stepwise Asking", "Preserve Attrib",  "Delete YES/NO",  "Delete All YES/NO",
    "Sort Dir Last", "Country Mode",    "File Mark symbol", "1K = 1024/1000", "End of Line Char",
};

// The two value texts of every line; lines 6 to 9 have their own.
const char value_texts[line_count][2][5] = {
    {"YES", "NO"}, {"YES", "NO"},    {"YES", "NO"}, {"YES", "NO"},    {"YES", "NO"},
    {"YES", "NO"}, {"Auto", "Engl"}, {"*", "Num"},  {"1024", "1000"}, {"LF", "CR"},
};

// Where the option word of each line lies in the block, in line order:
// "Country Mode" comes before "File Mark symbol" although the block holds
// them the other way round. The block is packed, so the words are copied,
// never addressed.
constexpr std::size_t word_offsets[line_count] = {
    offsetof(settings_block_layout, opt_verify_copy),
    offsetof(settings_block_layout, opt_stepwise_asking),
    offsetof(settings_block_layout, opt_preserve_attrib),
    offsetof(settings_block_layout, opt_delete_yes),
    offsetof(settings_block_layout, opt_delete_all_yes),
    offsetof(settings_block_layout, opt_sort_dir_last),
    offsetof(settings_block_layout, opt_country_mode),
    offsetof(settings_block_layout, opt_mark_symbol),
    offsetof(settings_block_layout, opt_kilo_1024),
    offsetof(settings_block_layout, opt_eol_char),
};

int16_t option_word(int line) {
    int16_t value = 0;
    std::memcpy(&value, reinterpret_cast<const uint8_t*>(&settings_block) + word_offsets[line], sizeof value);
    return value;
}

void store_option_word(int line, int16_t value) {
    std::memcpy(reinterpret_cast<uint8_t*>(&settings_block) + word_offsets[line], &value, sizeof value);
}

int16_t on_value(int line) {
    return line == sort_dir_line ? -1 : 1;
}
int16_t off_value(int line) {
    return line == sort_dir_line ? 1 : 0;
}
bool is_on(int line, int16_t value) {
    return line == sort_dir_line ? value == -1 : value != 0;
}

struct menu_state {
    int16_t values[line_count];
    int line;
    int x;
    int y;
};

int line_row(const menu_state& m, int line) {
    return m.y + first_line_offset + line;
}

void draw_values(const menu_state& m, int line) {
    bool on = is_on(line, m.values[line]);
    uint8_t selected = static_cast<uint8_t>(settings_block.attr_popup_select);
    uint8_t item = static_cast<uint8_t>(settings_block.attr_popup_item);
    int row = line_row(m, line);
    put_text(m.x + first_text_offset, row, on ? selected : item, value_texts[line][0], 0);
    put_text(m.x + second_text_offset, row, on ? item : selected, value_texts[line][1], 0);
}

void draw_menu(const menu_state& m) {
    uint8_t text = static_cast<uint8_t>(settings_block.attr_popup_text);
    put_text(m.x + 2, m.y, text, "Use Cursor Key to Change", 0);
    put_text(m.x + 2, m.y + 1, text, "Ret to Go, ESC to Abort", 0);
    for (int line = 0; line < line_count; ++line) {
        put_text(m.x + 2, line_row(m, line), text, line_labels[line], 0);
        draw_values(m, line);
    }
}

// The tall cursor on the text of the present value.
void place_cursor(const menu_state& m) {
    bool on = is_on(m.line, m.values[m.line]);
    set_cursor_shape(1);
    set_cursor_pos(m.x + (on ? first_text_offset : second_text_offset), line_row(m, m.line));
}

// One key; false once Esc or Enter ends the menu.
bool take_key(menu_state& m, uint16_t key_code) {
    switch (key_code) {
        case key::left:
        case key::ctrl_s:
            m.values[m.line] = on_value(m.line);
            draw_values(m, m.line);
            return true;
        case key::right:
        case key::ctrl_d:
            m.values[m.line] = off_value(m.line);
            draw_values(m, m.line);
            return true;
        case key::up:
        case key::ctrl_e:
            m.line = (m.line + line_count - 1) % line_count;
            return true;
        case key::down:
        case key::ctrl_x:
            m.line = (m.line + 1) % line_count;
            return true;
        default:
            return key_code != key::esc && key_code != key::enter;
    }
}

// Every line but the two whose change needs more than the new value. They
// are stored before the window closes, so that the rows it covered show
// the new mark form at once.
void store_plain_lines(const menu_state& m) {
    for (int line = 0; line < line_count; ++line) {
        if (line != sort_dir_line && line != country_line) store_option_word(line, m.values[line]);
    }
}

void store_directory_order(int16_t value) {
    if (value == settings_block.opt_sort_dir_last) return;
    settings_block.opt_sort_dir_last = value;
    sort_entries(sort_key);
    redraw_level = 4;
}

// query_display records the cursor shape it finds as the user's, so a
// visible one must be in force while it runs.
void store_country_mode(int16_t value) {
    if (value == static_cast<int16_t>(settings_block.opt_country_mode)) return;
    settings_block.opt_country_mode = static_cast<uint16_t>(value);
    show_cursor(1);
    find_screen_layout();
    show_cursor(0);
    draw_info_frame();
    redraw_level = 1;
}

}  // namespace

void settings_menu() {
    menu_state m = {};
    for (int line = 0; line < line_count; ++line)
        m.values[line] = option_word(line);
    saved_cursor = cursor_index;
    popup_open(menu_width, menu_height, m.x, m.y);
    draw_menu(m);

    uint16_t key_code = 0;
    do {
        place_cursor(m);
        uint16_t extended = 0;
        uint16_t shift_flags = 0;
        key_code = poll_key(extended, shift_flags);
    } while (take_key(m, key_code));

    set_cursor_shape(0);
    if (key_code == key::enter) store_plain_lines(m);
    popup_close(menu_height);
    if (key_code == key::esc) {
        beep();
        return;
    }
    store_directory_order(m.values[sort_dir_line]);
    store_country_mode(m.values[country_line]);
}

// The line editor works on a copy of the caller's text and keeps every
// double-byte character whole: the cursor never stands between its two
// bytes, and no cut, removal or overwrite leaves half of one behind.
#include "screen/line_editor.h"

#include <cstring>

#include "platform/dos.h"
#include "screen/double_byte_text.h"
#include "screen/keyboard.h"
#include "screen/popup.h"
#include "screen/speaker.h"
#include "screen/video.h"
#include "settings/settings_block.h"

char input_line[input_line_size] = "";

namespace {

constexpr int longest_edit = 120;
constexpr int work_size = 124;
constexpr int prompt_window_width = 70;
constexpr int prompt_input_length = 78;
constexpr int question_size = 100;  // 99 characters and the NUL
// The question starts two cells into its window and must end inside it.
constexpr int question_cells = prompt_window_width - 2;
static_assert(question_cells < question_size);
constexpr int insert_mode = 0;
constexpr int overwrite_mode = 1;
constexpr int no_pending_lead = -1;

// Where a byte position stands: at a one-byte character (or the end), at
// the first byte of a double-byte character, or at its second byte.
constexpr int single_position = 0;
constexpr int lead_position = 1;
constexpr int second_position = 2;

struct edit_state {
    char text[work_size];
    int length;
    int p;  // cursor, a byte index 0 to length
    int mode;
    int pending_lead;
    int field_column;
    int field_cells;  // what the window leaves for the text
    int first;        // the byte shown in the field's first cell
    int row;
    int maximum;
};

uint8_t text_attribute() {
    return attribute_of(settings_block.attr_popup_text);
}

int position_class(const char* text, int p) {
    int i = 0;
    while (i < p && text[i] != '\0') {
        int next = i + character_length(text, i);
        if (next > p) return second_position;
        i = next;
    }
    if (text[p] == '\0') return single_position;
    return character_length(text, p) == 2 ? lead_position : single_position;
}

// A text longer than its field scrolls: the cursor's cell always stays
// inside the field, which ends where the window does.
void scroll_to_cursor(edit_state& s) {
    if (s.p < s.first) s.first = s.p;
    while (s.p - s.first > s.field_cells - 1)
        s.first += character_length(s.text, s.first);
}

void place_cursor(edit_state& s) {
    scroll_to_cursor(s);
    set_cursor_pos(s.field_column + s.p - s.first, s.row);
}

// The part of the text in view, the field's other cells blank; a
// double-byte character that the field's end would cut is not shown.
void write_text(edit_state& s) {
    scroll_to_cursor(s);
    char view[work_size + 1];
    int n = 0;
    for (int i = s.first; i < s.length;) {
        int size = character_length(s.text, i);
        if (n + size > s.field_cells) break;
        for (int k = 0; k < size; ++k)
            view[n++] = s.text[i + k];
        i += size;
    }
    uint8_t a = text_attribute();
    if (n > 0) put_cells(s.field_column, s.row, a, view, n);
    if (n < s.field_cells) put_text(s.field_column + n, s.row, a, spaces_of(s.field_cells - n), 0);
}

// The field of an edit that starts at column: room for the longest text
// and the cursor after it, but never past the open window's last column.
int field_cells_from(int column, int maximum) {
    int cells = maximum + 1;
    int last = popup_last_column();
    if (last >= 0 && last - column + 1 < cells) cells = last - column + 1;
    return cells < 1 ? 1 : cells;
}

void remove_bytes(edit_state& s, int start, int count) {
    std::memmove(s.text + start, s.text + start + count, static_cast<size_t>(s.length - start - count) + 1);
    s.length -= count;
}

// The first character boundary at or after end, never beyond the text.
int boundary_from(const edit_state& s, int end) {
    int i = s.p;
    while (i < s.length && i < end)
        i += character_length(s.text, i);
    return i < s.length ? i : s.length;
}

// The new character goes in at p; overwriting takes whole characters away
// until at least as many bytes as it has are gone. The result is cut to the
// maximum, one byte shorter when the cut would split a character.
void store_character(edit_state& s, const char* bytes, int count) {
    char joined[work_size + 2];
    std::memcpy(joined, s.text, static_cast<size_t>(s.p));
    std::memcpy(joined + s.p, bytes, static_cast<size_t>(count));
    int n = s.p + count;
    int rest = s.p;
    if (s.mode == overwrite_mode) rest = boundary_from(s, s.p + count);
    std::memcpy(joined + n, s.text + rest, static_cast<size_t>(s.length - rest) + 1);
    n += s.length - rest;
    if (n > s.maximum) {
        n = position_class(joined, s.maximum) == second_position ? s.maximum - 1 : s.maximum;
        joined[n] = '\0';
    }
    std::memcpy(s.text, joined, static_cast<size_t>(n) + 1);
    s.length = n;
}

void step_left(edit_state& s) {
    if (s.p == 0) {
        beep();
        return;
    }
    if (position_class(s.text, s.p) == second_position) {
        s.p -= 1;
    } else {
        s.p -= position_class(s.text, s.p - 1) == second_position ? 2 : 1;
    }
}

void step_right(edit_state& s) {
    if (s.p >= s.length) {
        beep();
        return;
    }
    s.p += position_class(s.text, s.p) == lead_position ? 2 : 1;
}

void toggle_mode(edit_state& s) {
    s.mode = s.mode == insert_mode ? overwrite_mode : insert_mode;
    set_cursor_shape(s.mode);
}

// The character under the cursor goes; the cursor stays where it was, or
// at the new end when that was the text's last character.
void delete_at_cursor(edit_state& s) {
    if (s.p < s.length) {
        int start = position_class(s.text, s.p) == second_position ? s.p - 1 : s.p;
        remove_bytes(s, start, character_length(s.text, start));
        if (s.p > s.length) s.p = s.length;
    }
    write_text(s);
}

void delete_before_cursor(edit_state& s) {
    if (s.p == 0) {
        beep();
        return;
    }
    int count = position_class(s.text, s.p - 1) == second_position ? 2 : 1;
    s.p -= count;
    remove_bytes(s, s.p, count);
    write_text(s);
}

void take_second_byte(edit_state& s, uint16_t key_code) {
    const char pair[2] = {static_cast<char>(s.pending_lead), static_cast<char>(key_code & 0xFF)};
    s.pending_lead = no_pending_lead;
    store_character(s, pair, 2);
    write_text(s);
    s.p = s.p + 2 < s.length ? s.p + 2 : s.length;
}

void type_character(edit_state& s, uint16_t key_code) {
    if (s.length >= s.maximum) {
        beep();
        return;
    }
    auto byte = static_cast<uint8_t>(key_code);
    if (is_double_byte_lead(byte)) {
        s.pending_lead = byte;
        return;
    }
    const char single = static_cast<char>(byte);
    store_character(s, &single, 1);
    write_text(s);
    if (s.p < s.length) ++s.p;
}

void extended_key(edit_state& s, uint16_t key_code) {
    switch (key_code) {
        case key::left:
            step_left(s);
            break;
        case key::right:
            step_right(s);
            break;
        case key::ins:
            toggle_mode(s);
            break;
        case key::del:
            delete_at_cursor(s);
            break;
        default:
            beep();
    }
}

// One key; false when it ends the edit. A key whose low byte is 0 (an
// extended key without a scan code, as a typed E0h arrives) would put a NUL
// inside the text as a second byte: the waiting lead byte goes, and the key
// acts as itself.
bool edit_key(edit_state& s, uint16_t key_code) {
    if ((key_code & 0xFF) == 0) s.pending_lead = no_pending_lead;
    if (s.pending_lead != no_pending_lead && s.length < s.maximum) {
        take_second_byte(s, key_code);
    } else if (key_code >= key::extended) {
        extended_key(s, key_code);
    } else if (key_code == key::enter || key_code == key::esc) {
        return false;
    } else if (key_code == key::backspace) {
        delete_before_cursor(s);
    } else if (key_code < 0x1B) {
        beep();
    } else {
        type_character(s, key_code);
    }
    return true;
}

uint16_t wait_for_key() {
    uint16_t extended = 0;
    uint16_t shift_flags = 0;
    uint16_t key_code = 0;
    while ((key_code = poll_key(extended, shift_flags)) == 0) {
    }
    return key_code;
}

// At most limit bytes of source after what dest holds, never half a
// double-byte character.
void append_cut(char* dest, const char* source, int limit) {
    int used = length_of(dest);
    copy_cut(dest + used, source, limit - used);
}

}  // namespace

int edit_line(const char* prompt, int column, int row, char* text, int max_length) {
    flush_keyboard();
    edit_state s = {};
    append_cut(s.text, text, work_size - 1);
    s.length = length_of(s.text);
    s.p = s.length;
    s.mode = insert_mode;
    s.pending_lead = no_pending_lead;
    s.field_column = column + length_of(prompt);
    s.first = 0;
    s.row = row;
    s.maximum = max_length < 0 ? 0 : (max_length > longest_edit ? longest_edit : max_length);
    s.field_cells = field_cells_from(s.field_column, s.maximum);

    put_text(column, row, text_attribute(), prompt, 0);
    write_text(s);
    place_cursor(s);
    show_cursor(1);
    set_cursor_shape(0);

    uint16_t key_code = wait_for_key();
    while (edit_key(s, key_code)) {
        // A cursor move may have scrolled the text in view.
        int shown_first = s.first;
        scroll_to_cursor(s);
        if (s.first != shown_first) write_text(s);
        place_cursor(s);
        key_code = wait_for_key();
    }

    set_cursor_shape(0);
    show_cursor(0);
    if (key_code == key::esc) {
        beep();
        text[0] = '\0';
        return -1;
    }
    std::memcpy(text, s.text, static_cast<size_t>(s.length) + 1);
    return s.length;
}

int prompt_input(const char* prompt) {
    saved_cursor = bar_entry;
    int x = 0;
    int y = 0;
    popup_open(prompt_window_width, 1, x, y);
    put_text(x + 2, y, text_attribute(), prompt, 0);
    input_line[0] = '\0';
    int result = edit_line(prompt, x + 2, y, input_line, prompt_input_length);
    popup_close(1);
    if (result == -1) beep();
    return result;
}

// The question ends inside its window: a long path is cut before the
// tail, so that the default's letter stays in view with the cursor on it.
int confirm(const char* text1, const char* text2, const char* text3, int default_yes) {
    const char* question_tail = default_yes != 0 ? "  OK (y/n) ? Y" : "  OK (y/n) ? N";
    const int room = question_cells - length_of(question_tail);
    char question[question_size] = "";
    append_cut(question, text1, room);
    append_cut(question, " ", room);
    append_cut(question, text2, room);
    append_cut(question, text3, room);
    append_cut(question, question_tail, question_cells);

    saved_cursor = bar_entry;
    int x = 0;
    int y = 0;
    popup_open(prompt_window_width, 1, x, y);
    put_text(x + 2, y, text_attribute(), question, 0);
    set_cursor_pos(x + 2 + length_of(question) - 1, y);
    flush_keyboard();
    uint8_t answer = dos_read_char_no_echo();
    popup_close(1);
    if (answer == 'Y' || answer == 'y') return 1;
    if (answer == key::enter && default_yes != 0) return 1;
    beep();
    return 0;
}

uint8_t wait_any_key() {
    for (const char* c = "Hit any Key ! "; *c != '\0'; ++c)
        dos_direct_console_output(static_cast<uint8_t>(*c));
    return dos_read_char_no_echo();
}

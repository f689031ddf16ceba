#include "platform/host/terminal/key_decoder.h"

#include <algorithm>

#include "platform/host/pc_machine.h"
#include "platform/host/terminal/dos_characters.h"

namespace host::terminal {
namespace {

constexpr uint8_t esc = 0x1B;
constexpr uint32_t largest_parameter = 10'000'000;

// Event types of the kitty keyboard protocol.
constexpr int key_release = 3;

// Key codes of the kitty keyboard protocol.
namespace kitty {
constexpr uint32_t escape = 27, enter = 13, tab = 9, backspace = 127, ctrl_h = 8;
constexpr uint32_t keypad_0 = 57399, keypad_9 = 57408;
constexpr uint32_t keypad_decimal = 57409, keypad_divide = 57410, keypad_multiply = 57411;
constexpr uint32_t keypad_subtract = 57412, keypad_add = 57413, keypad_enter = 57414;
constexpr uint32_t keypad_equal = 57415, keypad_separator = 57416;
constexpr uint32_t keypad_left = 57417, keypad_begin = 57427;
constexpr uint32_t left_shift = 57441, left_ctrl = 57442, left_alt = 57443;
constexpr uint32_t right_shift = 57447, right_ctrl = 57448, right_alt = 57449;
constexpr uint32_t last_modifier = 57454;
constexpr uint32_t private_first = 57344, private_last = 63743;
}  // namespace kitty

// Bits of the modifier keys held, left and right apart.
namespace held {
constexpr uint8_t left_shift = 0x01, right_shift = 0x02, shift = left_shift | right_shift;
constexpr uint8_t left_ctrl = 0x04, right_ctrl = 0x08, ctrl = left_ctrl | right_ctrl;
constexpr uint8_t left_alt = 0x10, right_alt = 0x20, alt = left_alt | right_alt;
}  // namespace held

struct modifier_key {
    uint32_t code;
    uint8_t bit;
};
constexpr modifier_key modifier_keys[] = {
    {kitty::left_shift, held::left_shift}, {kitty::right_shift, held::right_shift},
    {kitty::left_ctrl, held::left_ctrl},   {kitty::right_ctrl, held::right_ctrl},
    {kitty::left_alt, held::left_alt},     {kitty::right_alt, held::right_alt},
};

// A number or a final byte of a sequence, the key it names, and the
// modifiers the sequence means without saying so.
struct coded_key {
    uint32_t code;
    pc_key key;
    unsigned implied = 0;
};

// "CSI n ~": the Linux console's, rxvt's and xterm's number keys. F13 to F20
// of the Linux console and rxvt are Shift with F3 to F10.
constexpr coded_key tilde_keys[] = {
    {1, pc_key::home},
    {7, pc_key::home},
    {2, pc_key::insert},
    {3, pc_key::del},
    {4, pc_key::end},
    {8, pc_key::end},
    {5, pc_key::page_up},
    {6, pc_key::page_down},
    {11, pc_key::f1},
    {12, pc_key::f2},
    {13, pc_key::f3},
    {14, pc_key::f4},
    {15, pc_key::f5},
    {17, pc_key::f6},
    {18, pc_key::f7},
    {19, pc_key::f8},
    {20, pc_key::f9},
    {21, pc_key::f10},
    {23, pc_key::f11},
    {24, pc_key::f12},
    {25, pc_key::f3, modifier::shift},
    {26, pc_key::f4, modifier::shift},
    {28, pc_key::f5, modifier::shift},
    {29, pc_key::f6, modifier::shift},
    {31, pc_key::f7, modifier::shift},
    {32, pc_key::f8, modifier::shift},
    {33, pc_key::f9, modifier::shift},
    {34, pc_key::f10, modifier::shift},
    {kitty::keypad_begin, pc_key::pad_centre},
};

// "CSI 1;m X" by its final byte; rxvt's lower-case arrows are Shift with
// them.
constexpr coded_key csi_final_keys[] = {
    {'A', pc_key::up},
    {'B', pc_key::down},
    {'C', pc_key::right},
    {'D', pc_key::left},
    {'H', pc_key::home},
    {'F', pc_key::end},
    {'E', pc_key::pad_centre},
    {'G', pc_key::pad_centre},
    {'Z', pc_key::tab, modifier::shift},
    {'a', pc_key::up, modifier::shift},
    {'b', pc_key::down, modifier::shift},
    {'c', pc_key::right, modifier::shift},
    {'d', pc_key::left, modifier::shift},
};
// Only "CSI 1;m P" to "S" are function keys; other parameters are answers
// (a cursor position report ends in R).
constexpr coded_key csi_function_keys[] = {
    {'P', pc_key::f1}, {'Q', pc_key::f2}, {'R', pc_key::f3}, {'S', pc_key::f4}};

// The Linux console's F1 to F5: "CSI [ A" to "E".
constexpr coded_key linux_function_keys[] = {
    {'A', pc_key::f1}, {'B', pc_key::f2}, {'C', pc_key::f3}, {'D', pc_key::f4}, {'E', pc_key::f5}};

// "SS3 X": xterm's cursor and function keys, rxvt's Ctrl with the arrows,
// and the keypad in application mode.
constexpr coded_key ss3_final_keys[] = {
    {'A', pc_key::up},
    {'B', pc_key::down},
    {'C', pc_key::right},
    {'D', pc_key::left},
    {'a', pc_key::up, modifier::ctrl},
    {'b', pc_key::down, modifier::ctrl},
    {'c', pc_key::right, modifier::ctrl},
    {'d', pc_key::left, modifier::ctrl},
    {'H', pc_key::home},
    {'F', pc_key::end},
    {'P', pc_key::f1},
    {'Q', pc_key::f2},
    {'R', pc_key::f3},
    {'S', pc_key::f4},
    {'M', pc_key::pad_enter},
    {'p', pc_key::pad_0},
    {'q', pc_key::pad_1},
    {'r', pc_key::pad_2},
    {'s', pc_key::pad_3},
    {'t', pc_key::pad_4},
    {'u', pc_key::pad_5},
    {'v', pc_key::pad_6},
    {'w', pc_key::pad_7},
    {'x', pc_key::pad_8},
    {'y', pc_key::pad_9},
};

// Keys of the kitty keyboard protocol that type no text.
constexpr coded_key kitty_keys[] = {
    {kitty::escape, pc_key::escape},
    {kitty::enter, pc_key::enter},
    {kitty::tab, pc_key::tab},
    {kitty::backspace, pc_key::backspace},
    {kitty::ctrl_h, pc_key::backspace},
    {kitty::keypad_enter, pc_key::pad_enter},
    {kitty::keypad_decimal, pc_key::pad_point},
    {kitty::keypad_divide, pc_key::pad_divide},
    {kitty::keypad_multiply, pc_key::pad_multiply},
    {kitty::keypad_subtract, pc_key::pad_minus},
    {kitty::keypad_add, pc_key::pad_plus},
    {kitty::keypad_0, pc_key::pad_0},
    {kitty::keypad_0 + 1, pc_key::pad_1},
    {kitty::keypad_0 + 2, pc_key::pad_2},
    {kitty::keypad_0 + 3, pc_key::pad_3},
    {kitty::keypad_0 + 4, pc_key::pad_4},
    {kitty::keypad_0 + 5, pc_key::pad_5},
    {kitty::keypad_0 + 6, pc_key::pad_6},
    {kitty::keypad_0 + 7, pc_key::pad_7},
    {kitty::keypad_0 + 8, pc_key::pad_8},
    {kitty::keypad_9, pc_key::pad_9},
    // The keypad's moves, from KP_LEFT on.
    {kitty::keypad_left, pc_key::pad_left},
    {kitty::keypad_left + 1, pc_key::pad_right},
    {kitty::keypad_left + 2, pc_key::pad_up},
    {kitty::keypad_left + 3, pc_key::pad_down},
    {kitty::keypad_left + 4, pc_key::pad_page_up},
    {kitty::keypad_left + 5, pc_key::pad_page_down},
    {kitty::keypad_left + 6, pc_key::pad_home},
    {kitty::keypad_left + 7, pc_key::pad_end},
    {kitty::keypad_left + 8, pc_key::pad_insert},
    {kitty::keypad_left + 9, pc_key::pad_delete},
    {kitty::keypad_begin, pc_key::pad_centre},
};
// Keypad keys that type the text of a key of the main block.
constexpr uint32_t keypad_equal_text = '=', keypad_separator_text = ',';

template <std::size_t n>
const coded_key* find_key(const coded_key (&table)[n], uint32_t code) {
    for (const coded_key& entry : table) {
        if (entry.code == code) return &entry;
    }
    return nullptr;
}

bool is_upper(char32_t c) {
    return c >= 'A' && c <= 'Z';
}
bool is_lower(char32_t c) {
    return c >= 'a' && c <= 'z';
}
unsigned shift_if_upper(char32_t c) {
    return is_upper(c) ? modifier::shift : 0;
}

// A bracketed paste begins with "CSI 200 ~" and ends with this.
constexpr std::string_view paste_end = "\x1b[201~";
constexpr uint32_t paste_begin_number = 200;

}  // namespace

void key_decoder::feed(std::string_view bytes, uint64_t now_ms) {
    if (bytes.empty()) return;
    last_byte_ms_ = now_ms;
    for (char c : bytes)
        byte(static_cast<uint8_t>(c));
}

void key_decoder::expire(uint64_t now_ms) {
    // A paste has no pause: it lasts until its end marker.
    if (state_ == state::ground || state_ == state::paste || now_ms < last_byte_ms_ + escape_timeout_ms)
        return;
    state waiting = state_;
    state_ = state::ground;
    if (waiting == state::escape) {
        push(key_word(pc_key::escape, 0), 0);
    } else if ((waiting == state::csi || waiting == state::ss3) && sequence_bytes_ == 0) {
        // Alt with "[" or "O", typed alone.
        char32_t typed = waiting == state::csi ? U'[' : U'O';
        push(alt_key_word(typed), shift_flags_of(modifier::alt | shift_if_upper(typed)));
    }
    drop_current_ = false;
}

int key_decoder::milliseconds_to_deadline(uint64_t now_ms) const {
    if (state_ == state::ground || state_ == state::paste) return -1;
    uint64_t deadline = last_byte_ms_ + escape_timeout_ms;
    return now_ms >= deadline ? 0 : static_cast<int>(deadline - now_ms);
}

key_stroke key_decoder::take_key() {
    key_stroke stroke = keys_.front();
    keys_.pop_front();
    return stroke;
}

void key_decoder::drop_keys() {
    keys_.clear();
    if (state_ != state::ground) drop_current_ = true;
}

void key_decoder::reset() {
    state_ = state::ground;
    drop_current_ = false;
    keys_.clear();
    held_ = 0;
}

bool key_decoder::take_refused_paste() {
    bool refused = paste_refused_;
    paste_refused_ = false;
    return refused;
}

uint8_t key_decoder::held_shift_flags() const {
    uint8_t flags = 0;
    if ((held_ & held::left_shift) != 0) flags |= shift_bit::left_shift;
    if ((held_ & held::right_shift) != 0) flags |= shift_bit::right_shift;
    if ((held_ & held::ctrl) != 0) flags |= shift_bit::ctrl;
    if ((held_ & held::alt) != 0) flags |= shift_bit::alt;
    return flags;
}

bool key_decoder::utf8_reader::begins(uint8_t b) {
    if (b < 0xC2 || b > 0xF4) return false;
    left = b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    value = b & (0x3F >> left);
    minimum = left == 1 ? 0x80 : left == 2 ? 0x800 : 0x10000;
    return true;
}

int key_decoder::utf8_reader::next(uint8_t b, char32_t& character) {
    if ((b & 0xC0) != 0x80) return -1;
    value = (value << 6) | (b & 0x3F);
    if (--left > 0) return 0;
    character = value;
    return value >= minimum && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF) ? 1 : 0;
}

void key_decoder::byte(uint8_t b) {
    switch (state_) {
        case state::ground:
            ground_byte(b);
            return;
        case state::escape:
            escape_byte(b);
            return;
        case state::csi:
        case state::ss3:
        case state::linux_function:
            sequence_byte(b);
            return;
        case state::utf8: {
            char32_t character = 0;
            int read = typed_utf8_.next(b, character);
            if (read == 0 && typed_utf8_.left > 0) return;
            state_ = state::ground;
            if (read < 0) ground_byte(b);
            if (read > 0) push_character(character, 0);
            return;
        }
        case state::paste:
            paste_byte(b);
            return;
    }
}

void key_decoder::ground_byte(uint8_t b) {
    drop_current_ = false;
    if (b == esc) {
        state_ = state::escape;
    } else if (b < 0x20) {
        push_control(b, 0);
    } else if (b == 0x7F) {
        push(key_word(pc_key::backspace, 0), 0);
    } else if (b < 0x80) {
        push_character(b, shift_if_upper(b));
    } else if (typed_utf8_.begins(b)) {
        state_ = state::utf8;
    }
    // Any other byte cannot start a UTF-8 character and is dropped.
}

void key_decoder::escape_byte(uint8_t b) {
    switch (b) {
        case '[':
            begin_sequence(state::csi);
            return;
        case 'O':
            begin_sequence(state::ss3);
            return;
        case esc:
            // Esc, then a new escape.
            push(key_word(pc_key::escape, 0), 0);
            drop_current_ = false;
            return;
        default:
            break;
    }
    state_ = state::ground;
    if (b < 0x20 || b == 0x7F) {
        push_control(b, modifier::alt);
    } else if (b < 0x80) {
        // Alt with a key, sent as ESC and the key's character.
        unsigned modifiers = modifier::alt | shift_if_upper(b);
        uint16_t word = alt_key_word(b);
        if (word != 0) push(word, shift_flags_of(modifiers));
    } else {
        // Alt with a character the PC has no scan code for: the character.
        ground_byte(b);
    }
}

void key_decoder::begin_sequence(state s) {
    state_ = s;
    private_marker_ = 0;
    intermediate_ = 0;
    param_count_ = 1;
    params_[0] = {};
    sequence_bytes_ = 0;
}

void key_decoder::sequence_byte(uint8_t b) {
    ++sequence_bytes_;
    if (b == esc) {
        state_ = state::escape;  // an escape cancels the sequence
        return;
    }
    if (b < 0x20) {
        state_ = state::ground;
        ground_byte(b);
        return;
    }
    if (state_ == state::linux_function) {
        state_ = state::ground;
        const coded_key* key = find_key(linux_function_keys, b);
        if (key != nullptr) push_key(key->key, 0);
        return;
    }
    if (state_ == state::csi && sequence_bytes_ == 1 && b == '[') {
        state_ = state::linux_function;
        return;
    }
    bool overflow = sequence_bytes_ > max_sequence_bytes;
    if (b >= '0' && b <= '9') {
        parameter& p = params_[param_count_ - 1];
        if (p.count == 0) p = {{0}, 1};
        uint32_t& value = p.value[p.count - 1];
        value = std::min(value * 10 + (b - '0'), largest_parameter);
    } else if (b == ':') {
        parameter& p = params_[param_count_ - 1];
        if (p.count == 0) p = {{0}, 1};
        if (p.count < max_subparams) p.value[p.count++] = 0;
    } else if (b == ';') {
        if (param_count_ < max_params) params_[param_count_++] = {};
    } else if (b >= '<' && b <= '?') {
        if (sequence_bytes_ == 1) private_marker_ = b;
    } else if (b == '$' && state_ == state::csi && private_marker_ == 0) {
        // rxvt's Shift form of a number key ends in "$".
        state_ = state::ground;
        if (!overflow) finish_tilde_key(modifier::shift);
    } else if (b >= 0x20 && b <= 0x2F) {
        intermediate_ = b;
    } else if (b >= 0x40 && b <= 0x7E) {
        state s = state_;
        state_ = state::ground;
        if (overflow) return;
        if (s == state::csi)
            finish_csi(b);
        else
            finish_ss3(b);
    } else {
        state_ = state::ground;  // DEL or a byte above 7Eh: not a sequence
    }
}

uint32_t key_decoder::param(int i, uint32_t fallback) const {
    return subparam(i, 0, fallback);
}

uint32_t key_decoder::subparam(int i, int k, uint32_t fallback) const {
    if (i >= param_count_ || k >= params_[i].count) return fallback;
    return params_[i].value[k];
}

unsigned key_decoder::modifiers_of(int i) const {
    uint32_t value = param(i, 1);
    return value >= 1 ? value - 1 : 0;
}

int key_decoder::event_of(int i) const {
    return static_cast<int>(subparam(i, 1, 1));
}

void key_decoder::finish_csi(uint8_t f) {
    if (private_marker_ == '?') {
        if (f == 'u' && !answered_) kitty_ = true;
        if (f == 'c') answered_ = true;
        return;
    }
    if (private_marker_ != 0 || intermediate_ != 0) return;
    if (f == 'u') {
        finish_kitty_key();
        return;
    }
    if (f == '~' && param(0, 0) == paste_begin_number) {
        begin_paste();
        return;
    }
    if (f == '~' || f == '^' || f == '@') {
        finish_tilde_key(f == '^' ? modifier::ctrl : f == '@' ? modifier::ctrl | modifier::shift : 0);
        return;
    }
    if (f == 'O') {
        // Focus went elsewhere: no release will come for what is held now.
        held_ = 0;
        return;
    }
    if (event_of(1) == key_release) return;
    unsigned modifiers = modifiers_of(1);
    resync_modifiers(modifiers);
    const coded_key* key = find_key(csi_final_keys, f);
    if (key == nullptr && param(0, 1) == 1) key = find_key(csi_function_keys, f);
    if (key != nullptr) push_key(key->key, modifiers | key->implied);
}

void key_decoder::finish_ss3(uint8_t f) {
    const coded_key* key = find_key(ss3_final_keys, f);
    if (key != nullptr) push_key(key->key, modifiers_of(0) | key->implied);
}

void key_decoder::finish_tilde_key(unsigned extra_modifiers) {
    uint32_t n = param(0, 0);
    if (event_of(1) == key_release) return;
    unsigned modifiers = modifiers_of(1);
    resync_modifiers(modifiers);
    if (n == 27 && extra_modifiers == 0) {
        // xterm's "CSI 27;m;code~" for keys with modifiers.
        finish_text_key(param(2, 0), modifiers, false);
        return;
    }
    const coded_key* key = find_key(tilde_keys, n);
    if (key != nullptr) push_key(key->key, modifiers | extra_modifiers | key->implied);
}

void key_decoder::finish_kitty_key() {
    uint32_t code = param(0, 0);
    unsigned modifiers = modifiers_of(1);
    int event = event_of(1);
    if (code >= kitty::left_shift && code <= kitty::last_modifier) {
        track_modifier(code, event);
        return;
    }
    if (event == key_release) return;
    resync_modifiers(modifiers);
    const coded_key* key = find_key(kitty_keys, code);
    if (key != nullptr) {
        push_key(key->key, modifiers);
        return;
    }
    if (code == kitty::keypad_equal) code = keypad_equal_text;
    if (code == kitty::keypad_separator) code = keypad_separator_text;
    // Locks, media keys, F13 and up: nothing on a PC.
    if (code >= kitty::private_first && code <= kitty::private_last) return;
    finish_text_key(code, modifiers, true);
}

// A key that types text. with_text: the sequence's third field, when there,
// is the text the key gave (kitty).
void key_decoder::finish_text_key(uint32_t code, unsigned modifiers, bool with_text) {
    if ((modifiers & (modifier::ctrl | modifier::alt)) != 0) {
        char32_t base = is_upper(code) ? code + 0x20 : code;
        uint16_t word = (modifiers & modifier::alt) != 0 ? alt_key_word(base) : ctrl_key_word(base);
        if (word != 0) push(word, shift_flags_of(modifiers));
        return;
    }
    // The text the key gave, when the terminal tells it.
    if (with_text && param_count_ >= 3 && params_[2].count > 0) {
        for (int k = 0; k < params_[2].count; ++k)
            push_character(params_[2].value[k], modifiers);
        return;
    }
    if (code == 0) return;
    char32_t c = code;
    if ((modifiers & modifier::shift) != 0) c = shifted_character(c);
    if ((modifiers & modifier::caps_lock) != 0) {
        if (is_lower(c))
            c -= 0x20;
        else if (is_upper(c) && (modifiers & modifier::shift) != 0)
            c += 0x20;
    }
    push_character(c, modifiers);
}

void key_decoder::push(uint16_t word, uint8_t flags) {
    if (drop_current_ || word == 0) return;
    keys_.push_back({word, flags});
}

void key_decoder::push_key(pc_key key, unsigned modifiers) {
    push(key_word(key, modifiers), shift_flags_of(modifiers));
}

void key_decoder::push_character(char32_t c, unsigned modifiers) {
    uint8_t flags = shift_flags_of(modifiers & modifier::shift);
    if (c < 0x80) {
        if (c < 0x20 || c == 0x7F) return;
        push(static_cast<uint16_t>(scan_code_of(c) << 8 | c), flags);
        return;
    }
    uint8_t bytes[2];
    int count = typed_bytes(c, bytes);
    for (int i = 0; i < count; ++i)
        push(bytes[i], flags);
}

void key_decoder::push_control(uint8_t b, unsigned extra) {
    pc_key key;
    char32_t with_ctrl = 0;
    if (control_key(b, key, with_ctrl)) {
        push_key(key, extra);
        return;
    }
    bool alt = (extra & modifier::alt) != 0;
    // Ctrl with 2 is NUL, which Alt cannot come with.
    if (alt && b == 0x00) return;
    uint16_t word = alt ? alt_key_word(with_ctrl) : ctrl_key_word(with_ctrl);
    push(word, shift_flags_of(modifier::ctrl | extra));
}

void key_decoder::track_modifier(uint32_t code, int event) {
    for (const modifier_key& key : modifier_keys) {
        if (key.code != code) continue;
        if (event == key_release)
            held_ = static_cast<uint8_t>(held_ & ~key.bit);
        else
            held_ |= key.bit;
    }
}

// Every key event tells the modifiers held with it: one missing there is up,
// even when its release was lost (the terminal had no focus then).
void key_decoder::resync_modifiers(unsigned modifiers) {
    uint8_t kept = 0;
    if ((modifiers & modifier::shift) != 0) kept |= held::shift;
    if ((modifiers & modifier::ctrl) != 0) kept |= held::ctrl;
    if ((modifiers & modifier::alt) != 0) kept |= held::alt;
    held_ &= kept;
}

void key_decoder::begin_paste() {
    state_ = state::paste;
    paste_end_seen_ = 0;
    pasted_utf8_.left = 0;
    paste_left_ = paste_room_;
    paste_lost_ = false;
}

void key_decoder::paste_byte(uint8_t b) {
    if (b == static_cast<uint8_t>(paste_end[paste_end_seen_])) {
        if (++paste_end_seen_ < paste_end.size()) return;
        state_ = state::ground;
        if (paste_lost_) paste_refused_ = true;
        return;
    }
    // What looked like the end marker's start was text after all.
    for (std::size_t i = 0; i < paste_end_seen_; ++i)
        paste_text_byte(static_cast<uint8_t>(paste_end[i]));
    paste_end_seen_ = b == esc ? 1 : 0;
    if (paste_end_seen_ == 0) paste_text_byte(b);
}

void key_decoder::paste_text_byte(uint8_t b) {
    if (pasted_utf8_.left > 0) {
        char32_t character = 0;
        int read = pasted_utf8_.next(b, character);
        if (read >= 0) {
            if (pasted_utf8_.left > 0) return;
            if (read > 0)
                paste_character(character);
            else
                paste_lost_ = true;  // not a character
            return;
        }
        pasted_utf8_.left = 0;
        paste_lost_ = true;  // a character cut short; b is read afresh
    }
    if (pasted_utf8_.begins(b)) return;
    paste_character(b < 0x80 ? b : 0);  // a byte that begins no character is lost
}

// Printable characters the code page has, while there is room.
void key_decoder::paste_character(char32_t c) {
    uint8_t bytes[2];
    int count = c < 0x20 || c == 0x7F ? 0 : c < 0x80 ? 1 : typed_bytes(c, bytes);
    if (count == 0 || count > paste_left_) {
        paste_lost_ = true;
        return;
    }
    paste_left_ -= count;
    push_character(c, shift_if_upper(c));
}

}  // namespace host::terminal

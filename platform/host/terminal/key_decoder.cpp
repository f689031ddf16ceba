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

constexpr pc_key arrows[] = {pc_key::up, pc_key::down, pc_key::right, pc_key::left};

// Keypad keys in the order the kitty codes give them, from KP_LEFT on.
constexpr pc_key keypad_moves[] = {
    pc_key::pad_left,    pc_key::pad_right,     pc_key::pad_up,     pc_key::pad_down,
    pc_key::pad_page_up, pc_key::pad_page_down, pc_key::pad_home,   pc_key::pad_end,
    pc_key::pad_insert,  pc_key::pad_delete,    pc_key::pad_centre,
};
// Scan codes of the keypad's digit keys 0 to 9.
constexpr uint8_t keypad_digit_scans[] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};

bool is_upper(char32_t c) {
    return c >= 'A' && c <= 'Z';
}
bool is_lower(char32_t c) {
    return c >= 'a' && c <= 'z';
}

// The number keys of "CSI n ~": the Linux console's, rxvt's and xterm's.
bool tilde_key(uint32_t n, pc_key& key, unsigned& modifiers) {
    switch (n) {
        case 1:
        case 7:
            key = pc_key::home;
            return true;
        case 2:
            key = pc_key::insert;
            return true;
        case 3:
            key = pc_key::del;
            return true;
        case 4:
        case 8:
            key = pc_key::end;
            return true;
        case 5:
            key = pc_key::page_up;
            return true;
        case 6:
            key = pc_key::page_down;
            return true;
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
            key = static_cast<pc_key>(static_cast<int>(pc_key::f1) + (n - 11));
            return true;
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
            key = static_cast<pc_key>(static_cast<int>(pc_key::f6) + (n - 17));
            return true;
        case 23:
            key = pc_key::f11;
            return true;
        case 24:
            key = pc_key::f12;
            return true;
        case kitty::keypad_begin:
            key = pc_key::pad_centre;
            return true;
        default:
            break;
    }
    // F13 to F20 of the Linux console and rxvt: Shift with F3 to F10.
    constexpr uint32_t shifted_f3_to_f10[] = {25, 26, 28, 29, 31, 32, 33, 34};
    for (int i = 0; i < 8; ++i) {
        if (n == shifted_f3_to_f10[i]) {
            key = static_cast<pc_key>(static_cast<int>(pc_key::f3) + i);
            modifiers |= modifier::shift;
            return true;
        }
    }
    return false;
}

}  // namespace

void key_decoder::feed(std::string_view bytes, uint64_t now_ms) {
    if (bytes.empty()) return;
    last_byte_ms_ = now_ms;
    for (char c : bytes)
        byte(static_cast<uint8_t>(c));
}

void key_decoder::expire(uint64_t now_ms) {
    if (state_ == state::ground || now_ms < last_byte_ms_ + escape_timeout_ms) return;
    state waiting = state_;
    state_ = state::ground;
    if (waiting == state::escape) {
        push(key_word(pc_key::escape, 0), 0);
    } else if ((waiting == state::csi || waiting == state::ss3) && sequence_bytes_ == 0) {
        // Alt with "[" or "O", typed alone.
        char32_t typed = waiting == state::csi ? U'[' : U'O';
        push(alt_key_word(typed), shift_flags_of(modifier::alt | (is_upper(typed) ? modifier::shift : 0)));
    }
    drop_current_ = false;
}

int key_decoder::milliseconds_to_deadline(uint64_t now_ms) const {
    if (state_ == state::ground) return -1;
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
    left_shift_ = right_shift_ = left_ctrl_ = right_ctrl_ = left_alt_ = right_alt_ = false;
}

uint8_t key_decoder::held_shift_flags() const {
    uint8_t flags = 0;
    if (left_shift_) flags |= shift_bit::left_shift;
    if (right_shift_) flags |= shift_bit::right_shift;
    if (left_ctrl_ || right_ctrl_) flags |= shift_bit::ctrl;
    if (left_alt_ || right_alt_) flags |= shift_bit::alt;
    return flags;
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
        case state::utf8:
            if ((b & 0xC0) != 0x80) {
                state_ = state::ground;
                ground_byte(b);
                return;
            }
            utf8_value_ = (utf8_value_ << 6) | (b & 0x3F);
            if (--utf8_left_ > 0) return;
            state_ = state::ground;
            if (utf8_value_ >= utf8_minimum_ && utf8_value_ <= 0x10FFFF &&
                (utf8_value_ < 0xD800 || utf8_value_ > 0xDFFF)) {
                push_character(utf8_value_, 0);
            }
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
        push_character(b, is_upper(b) ? modifier::shift : 0);
    } else if (b >= 0xC2 && b <= 0xF4) {
        state_ = state::utf8;
        utf8_left_ = b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
        utf8_value_ = b & (0x3F >> utf8_left_);
        utf8_minimum_ = utf8_left_ == 1 ? 0x80 : utf8_left_ == 2 ? 0x800 : 0x10000;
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
        unsigned modifiers = modifier::alt | (is_upper(b) ? modifier::shift : 0);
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
        if (b >= 'A' && b <= 'E') push_key(static_cast<pc_key>(static_cast<int>(pc_key::f1) + (b - 'A')), 0);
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
    if (f == '~' || f == '^' || f == '@') {
        finish_tilde_key(f == '^' ? modifier::ctrl : f == '@' ? modifier::ctrl | modifier::shift : 0);
        return;
    }
    if (f == 'O') {
        // Focus went elsewhere: no release will come for what is held now.
        left_shift_ = right_shift_ = left_ctrl_ = right_ctrl_ = left_alt_ = right_alt_ = false;
        return;
    }
    if (event_of(1) == key_release) return;
    unsigned modifiers = modifiers_of(1);
    resync_modifiers(modifiers);
    switch (f) {
        case 'A':
            push_key(pc_key::up, modifiers);
            return;
        case 'B':
            push_key(pc_key::down, modifiers);
            return;
        case 'C':
            push_key(pc_key::right, modifiers);
            return;
        case 'D':
            push_key(pc_key::left, modifiers);
            return;
        case 'H':
            push_key(pc_key::home, modifiers);
            return;
        case 'F':
            push_key(pc_key::end, modifiers);
            return;
        case 'E':
        case 'G':
            push_key(pc_key::pad_centre, modifiers);
            return;
        case 'P':
        case 'Q':
        case 'R':
        case 'S':
            // Only "CSI 1;m P" is a function key; other parameters are
            // answers (a cursor position report ends in R).
            if (param(0, 1) == 1)
                push_key(static_cast<pc_key>(static_cast<int>(pc_key::f1) + (f - 'P')), modifiers);
            return;
        case 'Z':
            push_key(pc_key::tab, modifiers | modifier::shift);
            return;
        case 'a':
        case 'b':
        case 'c':
        case 'd':
            // rxvt's Shift with the cursor keys.
            push_key(arrows[f - 'a'], modifier::shift);
            return;
        default:
            return;
    }
}

void key_decoder::finish_ss3(uint8_t f) {
    unsigned modifiers = modifiers_of(0);
    if (f >= 'A' && f <= 'D') {
        push_key(arrows[f - 'A'], modifiers);
    } else if (f >= 'a' && f <= 'd') {
        push_key(arrows[f - 'a'], modifier::ctrl);  // rxvt's Ctrl with the cursor keys
    } else if (f == 'H') {
        push_key(pc_key::home, modifiers);
    } else if (f == 'F') {
        push_key(pc_key::end, modifiers);
    } else if (f >= 'P' && f <= 'S') {
        push_key(static_cast<pc_key>(static_cast<int>(pc_key::f1) + (f - 'P')), modifiers);
    } else if (f == 'M') {
        push_key(pc_key::pad_enter, modifiers);
    } else if (f >= 'p' && f <= 'y') {
        // The keypad in application mode.
        int digit = f - 'p';
        push(static_cast<uint16_t>(keypad_digit_scans[digit] << 8 | ('0' + digit)), 0);
    }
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
    modifiers |= extra_modifiers;
    pc_key key;
    if (tilde_key(n, key, modifiers)) push_key(key, modifiers);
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
    switch (code) {
        case kitty::escape:
            push_key(pc_key::escape, modifiers);
            return;
        case kitty::enter:
            push_key(pc_key::enter, modifiers);
            return;
        case kitty::tab:
            push_key(pc_key::tab, modifiers);
            return;
        case kitty::backspace:
        case kitty::ctrl_h:
            push_key(pc_key::backspace, modifiers);
            return;
        case kitty::keypad_enter:
            push_key(pc_key::pad_enter, modifiers);
            return;
        case kitty::keypad_decimal:
            push(0x532E, shift_flags_of(modifiers));
            return;
        case kitty::keypad_divide:
            push(0xE02F, shift_flags_of(modifiers));
            return;
        case kitty::keypad_multiply:
            push(0x372A, shift_flags_of(modifiers));
            return;
        case kitty::keypad_subtract:
            push(0x4A2D, shift_flags_of(modifiers));
            return;
        case kitty::keypad_add:
            push(0x4E2B, shift_flags_of(modifiers));
            return;
        case kitty::keypad_equal:
            finish_text_key('=', modifiers, true);
            return;
        case kitty::keypad_separator:
            finish_text_key(',', modifiers, true);
            return;
        default:
            break;
    }
    if (code >= kitty::keypad_0 && code <= kitty::keypad_9) {
        int digit = static_cast<int>(code - kitty::keypad_0);
        if ((modifiers & (modifier::ctrl | modifier::alt)) == 0)
            push(static_cast<uint16_t>(keypad_digit_scans[digit] << 8 | ('0' + digit)),
                 shift_flags_of(modifiers));
        return;
    }
    if (code >= kitty::keypad_left && code <= kitty::keypad_begin) {
        push_key(keypad_moves[code - kitty::keypad_left], modifiers);
        return;
    }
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
    bool alt = (extra & modifier::alt) != 0;
    switch (b) {
        case 0x08:
            push_key(pc_key::backspace, extra);
            return;
        case 0x09:
            push_key(pc_key::tab, extra);
            return;
        case 0x0D:
            push_key(pc_key::enter, extra);
            return;
        case 0x7F:
            push_key(pc_key::backspace, extra);
            return;
        case 0x00:
            if (!alt) push(0x0300, shift_bit::ctrl);
            return;
        default:
            break;
    }
    // Ctrl with a letter or with [ \ ] 6 -.
    constexpr char32_t others[] = {'[', '\\', ']', '6', '-'};
    char32_t key = b <= 0x1A ? char32_t('a' + b - 1) : others[b - 0x1B];
    uint16_t word = alt ? alt_key_word(key) : ctrl_key_word(key);
    push(word, shift_flags_of(modifier::ctrl | extra));
}

void key_decoder::track_modifier(uint32_t code, int event) {
    bool down = event != key_release;
    switch (code) {
        case kitty::left_shift:
            left_shift_ = down;
            break;
        case kitty::right_shift:
            right_shift_ = down;
            break;
        case kitty::left_ctrl:
            left_ctrl_ = down;
            break;
        case kitty::right_ctrl:
            right_ctrl_ = down;
            break;
        case kitty::left_alt:
            left_alt_ = down;
            break;
        case kitty::right_alt:
            right_alt_ = down;
            break;
        default:
            break;
    }
}

// Every key event tells the modifiers held with it: one missing there is up,
// even when its release was lost (the terminal had no focus then).
void key_decoder::resync_modifiers(unsigned modifiers) {
    if ((modifiers & modifier::shift) == 0) left_shift_ = right_shift_ = false;
    if ((modifiers & modifier::ctrl) == 0) left_ctrl_ = right_ctrl_ = false;
    if ((modifiers & modifier::alt) == 0) left_alt_ = right_alt_ = false;
}

}  // namespace host::terminal

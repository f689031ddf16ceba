/*
 * Runs terminal input through a state machine, one byte at a time, and queues the resulting BIOS
 * key words in keys_ for take_key. In the ground state a byte either gives a key at once or opens
 * a longer form, whose later bytes go to the handler of that state. Since a lone Esc looks like
 * the start of a sequence, the caller must also call expire once the deadline has passed. Keys
 * enter the queue through push, so drop_current_ can silence a half-read key there.
 */
#include "platform/host/terminal/key_decoder.h"

#include "platform/host/pc_machine.h"
#include "platform/host/terminal/dos_characters.h"
#include "platform/host/terminal/key_tables.h"

namespace host::terminal {

using namespace key_tables;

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
        // Nothing followed ESC and the "[" or "O", so it was no sequence. The capital O adds Shift
        // to the flags, the bracket does not.
        push(alt_key_word(typed), shift_flags_of(modifier::alt | shift_if_upper(typed)));
    }
    // Cleared only after the push, so that an Esc flushed while it waited stays dropped, yet the
    // next key gets through.
    drop_current_ = false;
}

int key_decoder::milliseconds_to_deadline(uint64_t now_ms) const {
    if (state_ == state::ground || state_ == state::paste) return -1;
    uint64_t deadline = last_byte_ms_ + escape_timeout_ms;
    // With the last byte at 1000 ms the deadline is 1040: at 1015 this gives 25, and at 1040 it
    // gives 0, the first moment at which expire acts.
    return now_ms >= deadline ? 0 : static_cast<int>(deadline - now_ms);
}

key_stroke key_decoder::take_key() {
    // Needs has_keys() to be true: front() on an empty deque is undefined.
    key_stroke stroke = keys_.front();
    keys_.pop_front();
    return stroke;
}

void key_decoder::drop_keys() {
    keys_.clear();
    // In a paste this silences the rest of the text; ground_byte lifts it at the next key.
    if (state_ != state::ground) drop_current_ = true;
}

void key_decoder::reset() {
    state_ = state::ground;
    drop_current_ = false;
    keys_.clear();
    held_ = 0;
}

uint8_t key_decoder::held_shift_flags() const {
    uint8_t flags = 0;
    if ((held_ & held::left_shift) != 0) flags |= shift_bit::left_shift;
    if ((held_ & held::right_shift) != 0) flags |= shift_bit::right_shift;
    if ((held_ & held::ctrl) != 0) flags |= shift_bit::ctrl;
    if ((held_ & held::alt) != 0) flags |= shift_bit::alt;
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
        case state::utf8: {
            char32_t character = 0;
            int read = typed_utf8_.next(b, character);
            if (read == 0 && typed_utf8_.left > 0) return;
            // Set before ground_byte, which may open a new state. A negative read means b does not
            // continue the character: the partial one is dropped and b is read afresh, so an Esc
            // or letter after it is not lost.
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
            // The state stays at escape for the second ESC. It began after any flush that silenced
            // the first, so it is wanted.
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

void key_decoder::push(uint16_t word, uint8_t flags) {
    // Word 0 stands for a combination without a key.
    if (drop_current_ || word == 0) return;
    keys_.push_back({word, flags});
}

void key_decoder::push_key(pc_key key, unsigned modifiers) {
    push(key_word(key, modifiers), shift_flags_of(modifiers));
}

void key_decoder::push_character(char32_t c, unsigned modifiers) {
    // Only Shift is reported with text; other modifiers passed in, such as Caps Lock, are left out
    // of the flags.
    uint8_t flags = shift_flags_of(modifiers & modifier::shift);
    if (c < 0x80) {
        if (c < 0x20 || c == 0x7F) return;
        // Scan code in the high byte, character in the low one: "a", with scan code 1Eh, gives
        // 1E61h.
        push(static_cast<uint16_t>(scan_code_of(c) << 8 | c), flags);
        return;
    }
    uint8_t bytes[2];
    // A double-byte character becomes two key words, lead byte first, both with scan code 0; a
    // count of 0 queues nothing.
    int count = typed_bytes(c, bytes);
    for (int i = 0; i < count; ++i)
        push(bytes[i], flags);
}

void key_decoder::push_control(uint8_t b, unsigned extra) {
    pc_key key;
    char32_t with_ctrl = 0;
    // Control bytes that stand for a key of their own are settled here; the others are Ctrl with
    // the character in with_ctrl.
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

}  // namespace host::terminal

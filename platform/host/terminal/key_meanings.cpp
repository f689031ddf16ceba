// What a finished sequence means: the PC key and modifiers it names, the
// answers to the start-up queries, and the modifier keys held.
#include "platform/host/terminal/key_decoder.h"

#include "platform/host/pc_machine.h"
#include "platform/host/terminal/dos_characters.h"
#include "platform/host/terminal/key_tables.h"

namespace host::terminal {

using namespace key_tables;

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

}  // namespace host::terminal

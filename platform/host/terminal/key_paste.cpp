// A bracketed paste: its text typed as keys while there is room, its end
// marker found across reads, and a paste that loses anything refused.
#include "platform/host/terminal/key_decoder.h"

#include "platform/host/pc_machine.h"
#include "platform/host/terminal/dos_characters.h"
#include "platform/host/terminal/key_tables.h"

namespace host::terminal {

using namespace key_tables;

bool key_decoder::take_refused_paste() {
    bool refused = paste_refused_;
    paste_refused_ = false;
    return refused;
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

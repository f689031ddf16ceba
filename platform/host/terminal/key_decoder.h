// The terminal's input bytes as PC keys: a state machine over UTF-8 text,
// C0 controls and the CSI and SS3 sequences of xterm, the Linux console,
// rxvt, tmux and the kitty keyboard protocol, and bracketed pastes. It
// knows nothing of the terminal device: bytes come in with the time they
// were read, BIOS key words and shift flags go out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>

#include "platform/host/pc/pc_keyboard.h"
#include "platform/host/utf8.h"

namespace host::terminal {

class key_decoder {
public:
    // A lone Esc is told from the start of a sequence by this pause after it.
    static constexpr int escape_timeout_ms = 40;

    void feed(std::string_view bytes, uint64_t now_ms);
    // Resolves what waits for the timeout: a lone Esc becomes the Esc key,
    // an unfinished sequence is dropped.
    void expire(uint64_t now_ms);
    // Milliseconds until expire() has something to resolve; -1 for never.
    int milliseconds_to_deadline(uint64_t now_ms) const;

    // How many characters a paste that begins from now on may type: 0 when
    // no text is wanted. A paste types its printable characters up to that
    // many; a paste that loses anything on the way counts as refused.
    void set_paste_room(int characters) { paste_room_ = characters; }
    // A paste was refused (once for each) since the last look.
    bool take_refused_paste();

    bool has_keys() const { return !keys_.empty(); }
    std::size_t queued_keys() const { return keys_.size(); }
    key_stroke take_key();
    // The type-ahead is flushed: decoded keys are dropped, and so is a key
    // whose sequence is still arriving. Modifier state is kept.
    void drop_keys();
    // Forgets a half-read sequence (the terminal was handed to another
    // program in between).
    void reset();

    // BIOS shift flags of the modifier keys held down, as the kitty keyboard
    // protocol reports them; 0 where the terminal does not.
    uint8_t held_shift_flags() const;
    // The terminal answered the kitty keyboard query.
    bool kitty_keyboard() const { return kitty_; }
    // The terminal answered the device attributes query.
    bool terminal_answered() const { return answered_; }

private:
    enum class state : uint8_t { ground, escape, csi, ss3, linux_function, utf8, paste };
    static constexpr int max_params = 16;
    static constexpr int max_subparams = 4;
    static constexpr int max_sequence_bytes = 96;

    struct parameter {
        uint32_t value[max_subparams];
        int count;  // sub-parameters seen; 0 when the parameter is empty
    };

    void byte(uint8_t b);
    void ground_byte(uint8_t b);
    void escape_byte(uint8_t b);
    void sequence_byte(uint8_t b);
    void begin_sequence(state s);
    void finish_csi(uint8_t final_byte);
    void finish_ss3(uint8_t final_byte);
    void finish_kitty_key();
    void finish_tilde_key(unsigned modifiers);
    void finish_text_key(uint32_t code, unsigned modifiers, bool with_text);
    void begin_paste();
    void paste_byte(uint8_t b);
    void paste_text_byte(uint8_t b);
    void paste_character(char32_t c);

    uint32_t param(int i, uint32_t fallback) const;
    uint32_t subparam(int i, int k, uint32_t fallback) const;
    unsigned modifiers_of(int i) const;
    int event_of(int i) const;

    void push(uint16_t word, uint8_t flags);
    void push_key(pc_key key, unsigned modifiers);
    void push_character(char32_t character, unsigned modifiers);
    void push_control(uint8_t b, unsigned extra_modifiers);
    void track_modifier(uint32_t code, int event);
    void resync_modifiers(unsigned modifiers);

    state state_ = state::ground;
    uint64_t last_byte_ms_ = 0;
    // The sequence being read.
    uint8_t private_marker_ = 0;
    uint8_t intermediate_ = 0;
    parameter params_[max_params] = {};
    int param_count_ = 0;
    int sequence_bytes_ = 0;
    utf8_reader typed_utf8_;
    // The paste being read: how far its end marker has been seen, its
    // room, what it has typed, whether it lost anything.
    std::size_t paste_end_seen_ = 0;
    utf8_reader pasted_utf8_;
    int paste_room_ = 0;
    int paste_left_ = 0;
    bool paste_lost_ = false;
    bool paste_refused_ = false;
    // Keys of a sequence that began before a flush are not wanted.
    bool drop_current_ = false;

    std::deque<key_stroke> keys_;
    // Modifier keys held (kitty): a bit for the left and the right one of
    // each.
    uint8_t held_ = 0;
    bool kitty_ = false;
    bool answered_ = false;
};

}  // namespace host::terminal

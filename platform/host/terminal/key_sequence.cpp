// The tokenizer of CSI and SS3 sequences: parameters, sub-parameters,
// markers and the final byte, bounded in length.
#include "platform/host/terminal/key_decoder.h"

#include <algorithm>

#include "platform/host/pc_machine.h"
#include "platform/host/terminal/key_tables.h"

namespace host::terminal {

using namespace key_tables;

void key_decoder::begin_sequence(state s) {
    state_ = s;
    private_marker_ = 0;
    intermediate_ = 0;
    // One empty parameter exists from the start, so the first digit has a place to go and
    // params_[param_count_ - 1] is valid.
    param_count_ = 1;
    params_[0] = {};
    sequence_bytes_ = 0;
}

void key_decoder::sequence_byte(uint8_t b) {
    // Counted before any test, so 1 means the first byte after the introducer; expire relies on 0
    // meaning that none came.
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
    // An overlong sequence is still read to its final byte, so that its tail is not typed as text,
    // but it gives no key.
    bool overflow = sequence_bytes_ > max_sequence_bytes;
    if (b >= '0' && b <= '9') {
        parameter& p = params_[param_count_ - 1];
        if (p.count == 0) p = {{0}, 1};
        uint32_t& value = p.value[p.count - 1];
        // The cap keeps the sum within 32 bits: at most 10,000,000 * 10 + 9.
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
        // After a private marker "$" counts as an intermediate instead, so a mode report is not
        // taken for a key.
        if (!overflow) finish_tilde_key(modifier::shift);
    } else if (b >= 0x20 && b <= 0x2F) {
        intermediate_ = b;
    } else if (b >= 0x40 && b <= 0x7E) {
        state s = state_;
        // Set before the finish call, because finish_csi may switch to the paste state.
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
    // An empty parameter also gets the fallback; a written 0 does not.
    if (i >= param_count_ || k >= params_[i].count) return fallback;
    return params_[i].value[k];
}

unsigned key_decoder::modifiers_of(int i) const {
    uint32_t value = param(i, 1);
    // Sent as the modifier bits plus one: 5 gives 4, Ctrl. A 0 must not wrap around.
    return value >= 1 ? value - 1 : 0;
}

int key_decoder::event_of(int i) const {
    // In "CSI 97;5:3u" the 3 after the colon is the event, a release; without it the event is 1, a
    // press.
    return static_cast<int>(subparam(i, 1, 1));
}

}  // namespace host::terminal

// The critical-error guard. DOS calls the handler in the middle of one of
// its services, so the handler does nothing but store one word; everything
// else happens after the service has returned.
//
// Guards nest: the copy engine holds the handler for a whole transfer while
// the display may guard a drive query of its own. Only the outermost install
// keeps the vector that was there before; an inner guard finds our handler
// and leaves it in place when it ends.
#include "errors/error_codes.h"

namespace {

constexpr uint8_t critical_vector = 0x24;
constexpr uint16_t answer_ignore = 0;

uint16_t pending_critical_code = no_error;
// The vector before the outermost install, and how many installs are open.
dos_vector saved_vector = nullptr;
int guard_depth = 0;

void drop_pending_code() {
    pending_critical_code = no_error;
}

}  // namespace

void critical_error_handler(interrupt_frame& frame) {
    pending_critical_code = frame.di;
    frame.ax = answer_ignore;
}

void install_critical_handler() {
    dos_vector current = dos_get_vector(critical_vector);
    if (guard_depth == 0) saved_vector = current;
    ++guard_depth;
    dos_set_vector(critical_vector, critical_error_handler);
}

void restore_critical_handler() {
    // A restore without an install has nothing to put back.
    if (guard_depth == 0) return;
    --guard_depth;
    if (guard_depth == 0) dos_set_vector(critical_vector, saved_vector);
}

uint16_t take_critical_code() {
    uint16_t code = pending_critical_code & 0x00FF;
    drop_pending_code();
    return code;
}

void collect_critical_error() {
    error_code = static_cast<int16_t>(take_critical_code());
    restore_critical_handler();
}

bool critical_error_pending() {
    return take_critical_code() != no_error;
}

dos_vector critical_guard_begin() {
    dos_vector previous = dos_get_vector(critical_vector);
    install_critical_handler();
    drop_pending_code();  // a stale code is not this guard's
    return previous;
}

uint16_t critical_guard_end(dos_vector previous) {
    uint16_t code = take_critical_code();
    if (guard_depth > 0) --guard_depth;
    dos_set_vector(critical_vector, previous);
    return code;
}

// The critical-error guard. DOS calls the handler in the middle of one of
// its services, so the handler does nothing but store one word; everything
// else happens after the service has returned.
//
// Guards nest: the copy engine holds the handler for a whole transfer while
// the display may guard a drive query of its own. Each guard gives back the
// vector it found, so an inner one leaves the outer one's handler in place.
#include "errors/error_codes.h"

namespace {

constexpr uint8_t critical_vector = 0x24;
constexpr uint16_t answer_ignore = 0;

uint16_t pending_critical_code = no_error;

void drop_pending_code() {
    pending_critical_code = no_error;
}

}  // namespace

void critical_error_handler(interrupt_frame& frame) {
    pending_critical_code = frame.di;
    frame.ax = answer_ignore;
}

uint16_t take_critical_code() {
    uint16_t code = pending_critical_code & 0x00FF;
    drop_pending_code();
    return code;
}

bool critical_error_pending() {
    return take_critical_code() != no_error;
}

dos_vector critical_guard_begin() {
    dos_vector previous = dos_get_vector(critical_vector);
    dos_set_vector(critical_vector, critical_error_handler);
    drop_pending_code();  // a stale code is not this guard's
    return previous;
}

uint16_t critical_guard_end(dos_vector previous) {
    uint16_t code = take_critical_code();
    dos_set_vector(critical_vector, previous);
    return code;
}

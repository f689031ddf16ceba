// The critical-error guard. DOS calls the handler in the middle of one of
// its services, so the handler does nothing but store one word; everything
// else happens after the service has returned.
#include "errors/error_codes.h"

namespace {

constexpr uint8_t critical_vector = 0x24;
constexpr uint16_t nothing_pending = 0x00FF;
constexpr uint16_t answer_ignore = 0;

uint16_t pending_critical_code = nothing_pending;
dos_vector saved_vector = nullptr;

}  // namespace

void critical_error_handler(interrupt_frame& frame) {
    pending_critical_code = frame.di;
    frame.ax = answer_ignore;
}

void install_critical_handler() {
    saved_vector = dos_get_vector(critical_vector);
    dos_set_vector(critical_vector, critical_error_handler);
}

void restore_critical_handler() {
    dos_set_vector(critical_vector, saved_vector);
}

uint16_t take_critical_code() {
    uint16_t code = pending_critical_code & 0x00FF;
    pending_critical_code = nothing_pending;
    return code;
}

void collect_critical_error() {
    error_code = static_cast<int16_t>(take_critical_code());
    restore_critical_handler();
}

bool critical_error_pending() {
    return take_critical_code() != nothing_pending;
}

dos_vector critical_guard_begin() {
    dos_vector previous = dos_get_vector(critical_vector);
    pending_critical_code = nothing_pending;
    dos_set_vector(critical_vector, critical_error_handler);
    return previous;
}

uint16_t critical_guard_end(dos_vector previous) {
    uint16_t code = take_critical_code();
    dos_set_vector(critical_vector, previous);
    return code;
}

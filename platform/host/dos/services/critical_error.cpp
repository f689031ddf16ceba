// The interrupt vectors and the call of the critical-error handler.
#include "platform/host/dos/services/critical_error.h"

#include "platform/host/host_dos.h"

namespace host::dos {

namespace {

// Keeps a table of handlers, read and set by vector number, and puts a device error to the one at
// 24h: the question goes out in the frame's registers and the answer comes back in AL.
constexpr uint8_t critical_vector = 0x24;

// AH of interrupt 24h.
constexpr uint8_t ah_write = 0x01;
constexpr uint8_t ah_directory_area = 0x04;
constexpr uint8_t ah_data_area = 0x06;
constexpr uint8_t ah_fail_allowed = 0x08;
constexpr uint8_t ah_retry_allowed = 0x10;
constexpr uint8_t ah_ignore_allowed = 0x20;

// DOS's own handler while the program has set none: fail.
void dos_default_critical_handler(interrupt_frame& frame) {
    // AH keeps the flags it came with; the answer replaces AL alone.
    frame.ax = static_cast<uint16_t>((frame.ax & 0xFF00) | static_cast<uint8_t>(answer::fail));
}

dos_vector vectors[256];

}  // namespace

void reset_vectors() {
    for (dos_vector& v : vectors)
        v = nullptr;
}

answer raise_critical_error(uint8_t drive, uint8_t code, bool write, bool ignore_allowed) {
    uint8_t ah = ah_fail_allowed | ah_retry_allowed;
    ah |= ignore_allowed ? ah_data_area | ah_ignore_allowed : ah_directory_area;
    if (write) ah |= ah_write;
    interrupt_frame frame{};
    // A write error on drive C (2) without ignore gives AH = 08h + 10h + 04h + 01h = 1Dh, so AX is
    // 1D02h.
    frame.ax = static_cast<uint16_t>(ah << 8 | drive);
    frame.di = code;
    dos_vector handler = vectors[critical_vector] ? vectors[critical_vector] : dos_default_critical_handler;
    handler(frame);
    switch (static_cast<answer>(frame.ax & 0xFF)) {
        case answer::ignore:
            return ignore_allowed ? answer::ignore : answer::fail;
        case answer::retry:
            return answer::retry;
        case answer::abort:
            // Does not fall through to fail, since dos_terminate ends in std::exit.
            dos_terminate(host::critical_abort_exit_code);
        // An AL above 3 counts as fail too.
        default:
            return answer::fail;
    }
}

}  // namespace host::dos

dos_vector dos_get_vector(uint8_t number) {
    using namespace host::dos;
    // An unset 24h reads as the default handler, so a caller can chain to it or restore it; other
    // unset vectors read as null.
    if (number == critical_vector && vectors[number] == nullptr) return dos_default_critical_handler;
    return vectors[number];
}

void dos_set_vector(uint8_t number, dos_vector handler) {
    host::dos::vectors[number] = handler;
}

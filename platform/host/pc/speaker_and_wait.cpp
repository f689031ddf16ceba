// The timer's channel 2 and the speaker gate (ports 42h, 43h, 61h), and the
// BIOS wait. The speaker sounds when both gate bits of port 61h go on.
#include "platform/host/pc_machine.h"
#include "platform/pc.h"

namespace {
constexpr uint8_t speaker_gate_bits = 0x03;
uint8_t port_61 = 0;
}  // namespace

void port_write(uint16_t port, uint8_t value) {
    if (port != 0x61) return;  // the timer's divisor does not change the host's bell
    bool was_on = (port_61 & speaker_gate_bits) == speaker_gate_bits;
    port_61 = value;
    bool is_on = (port_61 & speaker_gate_bits) == speaker_gate_bits;
    if (is_on && !was_on) host::current_front_end().bell();
}

uint8_t port_read(uint16_t port) {
    return port == 0x61 ? port_61 : 0;
}

void enable_interrupts() {}

void bios_wait(uint16_t cx, uint16_t dx) {
    uint32_t microseconds = (static_cast<uint32_t>(cx) << 16) | dx;
    host::current_front_end().sleep_microseconds(microseconds);
}

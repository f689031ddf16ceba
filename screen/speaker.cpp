#include "screen/speaker.h"

#include "platform/pc.h"

namespace {
constexpr uint16_t speaker_port = 0x61;
constexpr uint8_t speaker_on_bits = 0x03;  // timer gate and speaker data
// 1,193,182 Hz / 512: about 2,330 Hz.
constexpr uint16_t tone_divisor = 0x0200;
constexpr int beep_ticks = 10;
}  // namespace

void beep() {
    enable_interrupts();
    port_write(0x43, 0xB6);  // channel 2, low then high byte, square wave, binary
    port_write(0x42, tone_divisor & 0xFF);
    port_write(0x42, tone_divisor >> 8);
    uint8_t kept = port_read(speaker_port);
    port_write(speaker_port, kept | speaker_on_bits);
    delay(beep_ticks);
    port_write(speaker_port, kept);
}

void delay(int n) {
    for (int i = 0; i < n; ++i)
        bios_wait(0x0000, 0x4000);
}

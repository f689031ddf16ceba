#include "platform/host/terminal/palette_colours.h"

#include <initializer_list>

namespace host::terminal {
namespace {

// The 16 terminal colours as the PC's own 16 colours look, so that the
// default palette maps onto them exactly (yellow is the PC's brown).
constexpr uint32_t terminal_colours[16] = {
    0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA, 0xAA00AA, 0x00AAAA, 0xAAAAAA,
    0x555555, 0xFF5555, 0x55FF55, 0xFFFF55, 0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF,
};

int channel(uint32_t rgb, int shift) {
    return static_cast<int>((rgb >> shift) & 0xFF);
}

}  // namespace

uint32_t ega_rgb(uint8_t value) {
    auto level = [value](int primary_bit, int secondary_bit) -> uint32_t {
        return ((value >> primary_bit) & 1) * 0xAA + ((value >> secondary_bit) & 1) * 0x55;
    };
    return level(2, 5) << 16 | level(1, 4) << 8 | level(0, 3);
}

uint8_t nearest_terminal_colour(uint32_t rgb) {
    int best = 0;
    long best_distance = -1;
    for (int i = 0; i < 16; ++i) {
        long distance = 0;
        for (int shift : {16, 8, 0}) {
            long d = channel(rgb, shift) - channel(terminal_colours[i], shift);
            distance += d * d;
        }
        if (best_distance < 0 || distance < best_distance) {
            best = i;
            best_distance = distance;
        }
    }
    return static_cast<uint8_t>(best);
}

}  // namespace host::terminal

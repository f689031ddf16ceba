// The colours of the PC's palette registers on a terminal.
#pragma once

#include <cstdint>

namespace host::terminal {

// An EGA palette register value (rgbRGB: bits 0-2 the two-thirds blue,
// green and red, bits 3-5 the one-third ones) as 24-bit colour 0xRRGGBB.
uint32_t ega_rgb(uint8_t register_value);

// The nearest of the 16 colours that every colour terminal has, in the
// terminal's own order (0 black, 1 red, 2 green, 3 yellow, 4 blue, 5 magenta,
// 6 cyan, 7 white, 8 to 15 the bright ones).
uint8_t nearest_terminal_colour(uint32_t rgb);

}  // namespace host::terminal

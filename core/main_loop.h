// The main loop: rebuild what the last command invalidated, keep the clock
// and the key labels current, poll the keyboard once, dispatch the key.
#pragma once

#include <cstdint>

[[noreturn]] void main_loop();
// Rebuilds the panel from the given level down (1 does everything).
void rebuild(uint16_t level);

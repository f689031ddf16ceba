// The three layouts of the screen, centred, computed once into
// screen_layout (screen/screen_layout.h) for all drawing code, and the
// drawing of the key-label row and the mask field. Owns screen_layout
// (written only by compute_layout); reads the screen facts and the mask
// state of core_state.h and the settings block.
#pragma once

#include <cstdint>

#include "screen/screen_layout.h"

void compute_layout();
// query_display with the settings' country mode into the screen facts, then
// compute_layout: at start-up and whenever a program may have changed the
// text mode.
void find_screen_layout();
// Draws the whole key-label row; highlight is the upper-row label to show
// as active (the mask selector, or 4 for the wild card).
void draw_key_labels(int highlight);
// Draws lower-row label index as active, only while a modifier is down.
void highlight_shift_label(int index);
void draw_mask_field();

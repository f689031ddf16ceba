// What a closed window covered, drawn again: the list rows blanked, the
// panel's bottom edge where the window reached it, the entries of those
// rows, and the bar. Registered with the popups at start-up.
#pragma once

#include <cstdint>

void repaint_covered_rows(int top, int bottom, int16_t highlighted);

// Run-wide state of the spine, owned here: what the next pass rebuilds, the
// shift state the key reader leaves, the active mask, the screen facts, and
// what start-up keeps of the user's machine to give back at the end. The
// main loop and the commands write redraw_level and mask_selector; the rest
// is written by start-up and the key reader and only read elsewhere.
#pragma once

#include <cstdint>

// What the next pass of the main loop rebuilds: 0 nothing, 1 cursor to its
// start and all below, 2 marks cleared and below, 3 directory read and
// sorted, 4 screen redrawn.
extern uint16_t redraw_level;
// Bit 0 a Shift key, bit 2 Ctrl, bit 3 Alt; "Shift held" is exactly 1.
extern uint16_t shift_state;
extern uint16_t extended_key_flag;
// The upper-row label naming the active mask: 4 the typed wild card, 5 all
// files (F6), 6 to 11 the masks of F7 to F12.
extern uint16_t mask_selector;

// The program's screen facts: query_display's result and outputs, written
// only by find_screen_layout (panel/layout.h); the layout and the screen
// hand-over read them. The video layer keeps its own record privately.
extern uint8_t screen_mode;
extern uint16_t screen_columns;
extern uint16_t screen_rows;
extern uint16_t screen_status_line;
extern uint16_t screen_dbcs;

// A note for the message row that outlives the rebuild its command asked
// for: the main loop shows it once the screen is drawn again, and empties
// it.
constexpr int note_after_rebuild_size = 80;
extern char note_after_rebuild[note_after_rebuild_size];

// 1 when F11 and F12 exist.
extern uint16_t enhanced_keyboard;
// The user's break-checking state and palette, given back by leave_screen.
extern uint8_t user_break_state;
extern uint8_t user_palette[17];

// The start drive ("C:") and its directory, empty when the drive is small;
// put back when the program ends.
struct start_directory_record {
    char drive[3];
    char path[66];
};
extern start_directory_record start_directory;

inline bool is_shift_held() {
    return shift_state == 1;
}

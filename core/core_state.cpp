/*
 * Defines the shared run-wide state with the values it holds until start-up, the key reader or a
 * command writes it.
 */
#include "core/core_state.h"

uint16_t redraw_level = 0;
uint16_t shift_state = 0;
uint16_t extended_key_flag = 0;
// Same value as F6's select_mask<5>: all files.
uint16_t mask_selector = 5;

uint8_t screen_mode = 0;
uint16_t screen_columns = 80;
uint16_t screen_rows = 25;
uint16_t screen_status_line = 0;
uint16_t screen_dbcs = 0;

uint16_t enhanced_keyboard = 1;
uint8_t user_break_state = 0;
uint8_t user_palette[17] = {};
start_directory_record start_directory = {};
char note_after_rebuild[note_after_rebuild_size] = "";

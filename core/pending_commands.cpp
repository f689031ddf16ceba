// Commands the key table already names but that are not built yet: each
// does nothing until its own code replaces it here. This file is the one
// place where they are wired in; delete a definition when its command lands.
#include "core/layout.h"
#include "errors/error_codes.h"
#include "errors/error_popup.h"
#include "fileops/external_programs.h"
#include "fileops/file_commands.h"
#include "panel/disk_info.h"
#include "panel/drive_change.h"
#include "panel/file_entries.h"
#include "panel/file_list.h"
#include "panel/marks.h"
#include "panel/paths.h"
#include "panel/sort.h"
#include "screen/number_output.h"
#include "screen/popup.h"
#include "settings/settings_block.h"
#include "settings/settings_menu.h"

// Entries, list, marks, drives, paths.
file_entry entry_table[entry_table_slots] = {};
int16_t drive_entry_count = 0;
int16_t entry_count = 0;
int16_t cursor_index = 0;
char wild_name_mask[10] = "*";
char wild_ext_mask[4] = "*";
uint16_t restore_pending = 0;
char restore_name[10] = "";
char restore_ext[4] = "";
void init_drive_entries() {}
void read_directory() {}
int entry_has_attr(int, uint8_t) {
    return 0;
}
int wild_match(const char*, const char*) {
    return 0;
}
void compute_list_geometry() {}
void draw_page(int, int) {}
void draw_cursor_line(int, int, int) {}
void toggle_display_mode() {}
void cursor_to_start() {}
void cursor_up() {}
void cursor_down() {}
void column_left() {}
void column_right() {}
void page_forward() {}
void page_back() {}
void reset_marks(int) {}
void invert_marks() {}
void mark_and_stay() {}
void mark_and_down() {}
disk_figures panel_disk = {};
void disk_info(char, int) {}
void draw_info_frame() {}
void draw_info_values() {}
void show_size(int) {}
void show_drive_free(int) {}
void toggle_drive_free() {}

// Sorting.
uint16_t sort_key = 3;
void sort_entries(int) {}
void sort_menu() {}

// Drive and directory change.
void parent_key() {}
void root_key() {}
void current_change() {}
void wild_card_input() {}

// File commands and external programs.
void copy_command(int) {}
void delete_command() {}
void rename_command() {}
void make_dir_command() {}
void catenate_command(int) {}
void split_command(int) {}
void enter_key_command() {}
void run_tool(int) {}
void dos_command() {}

// Settings menu.
void settings_menu() {}

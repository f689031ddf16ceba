// Commands the key table already names but that are not built yet: each
// does nothing until its own code replaces it here. This file is the one
// place where they are wired in; delete a definition when its command lands.
#include "fileops/external_programs.h"
#include "fileops/file_commands.h"
#include "panel/drive_change.h"
#include "panel/sort.h"
#include "settings/settings_menu.h"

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
void rename_command() {}
void make_dir_command() {}
void enter_key_command() {}
void run_tool(int) {}
void dos_command() {}

// Settings menu.
void settings_menu() {}

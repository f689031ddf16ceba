// Commands the key table already names but that are not built yet: each
// does nothing until its own code replaces it here. This file is the one
// place where they are wired in; delete a definition when its command lands.
#include "fileops/external_programs.h"
#include "fileops/file_commands.h"
#include "panel/drive_change.h"
#include "panel/file_entries.h"
#include "platform/dos.h"
#include "settings/settings_menu.h"

// File commands and external programs.
// Until the external programs are built, Enter only moves the panel: into a
// directory, to the parent, onto a drive.
void enter_key_command() {
    if (entry_has_attr(cursor_index, dos_attr::directory) ||
        entry_has_attr(cursor_index, entry_kind::special))
        enter_entry();
}
void run_tool(int) {}
void dos_command() {}

// Settings menu.
void settings_menu() {}

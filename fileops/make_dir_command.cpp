// M and Shift-F11: a typed directory path is made with every level it is
// missing.
#include "core/core_state.h"
#include "errors/error_codes.h"
#include "errors/error_popup.h"
#include "fileops/directory_copy.h"
#include "fileops/file_commands.h"
#include "panel/destination_prompts.h"
#include "panel/file_entries.h"
#include "panel/paths.h"
#include "screen/line_editor.h"
#include "screen/popup.h"
#include "screen/speaker.h"

void make_dir_command() {
    saved_cursor = cursor_index;
    if (ask_destination("[Make Dir] Input Directory Name > ", "[Make Dir]", "") != 0) {
        if (path_kind(input_line, "") == path_is::nothing) {
            (void)make_dir_path(input_line);
        } else {
            error_code = error::drive_or_name;
        }
    }
    beep();
    show_error();
    redraw_level = 2;
}

// The external viewer, editor and binary editor, and typed DOS commands.
// The screen goes back to the user around each of them, and the panel is
// read again afterwards, since the program may have changed any file.
#include "fileops/external_programs.h"

#include <cstring>

#include "core/core_state.h"
#include "core/screen_handover.h"
#include "fileops/message_line.h"
#include "panel/drive_change.h"
#include "panel/file_entries.h"
#include "panel/layout.h"
#include "panel/paths.h"
#include "platform/dos.h"
#include "screen/keyboard.h"
#include "screen/line_editor.h"
#include "screen/speaker.h"
#include "settings/settings_block.h"

namespace {

constexpr int command_line_size = 80;
// The command itself, the blank after it and the NUL.
constexpr int longest_command = command_line_size - 2;

// The archive listing is a fixed command, not one of the tool slots.
constexpr char archive_list_command[] = "LUMO -L";
constexpr char archive_extension[] = "LZH";

const char* tool_command(int which) {
    switch (which) {
        case tool::editor:
            return settings_block.tool_editor;
        case tool::binary_editor:
            return settings_block.tool_binary_editor;
        default:
            return settings_block.tool_viewer;
    }
}

static_assert(tool::viewer == tool_stand_in::viewer && tool::editor == tool_stand_in::editor &&
              tool::binary_editor == tool_stand_in::binary_editor);

// A slot that still holds the name the program is built with may give way
// to the user's own pager or editor; a name set by the user never does.
int stand_in_for(int which) {
    bool built_in = std::strncmp(tool_command(which), default_tool_names[which], tool_name_size) == 0;
    return built_in ? which : tool_stand_in::none;
}

// The interpreter could not be started (-1), or reports that it could not
// run the command (126 not executable, 127 not found): what it wrote went
// with the user's screen, so the panel says so once it is back.
void note_if_not_run(int status, const char* command) {
    if (status != -1 && status != 126 && status != 127) return;
    build_message(note_after_rebuild, "Cannot run ", command);
}

// One external run on the user's screen; the panel is rebuilt afterwards.
void run_on_user_screen(const char* command, int entry_index, int stand_in) {
    leave_screen();
    int status = run_command_line(command, entry_index, stand_in);
    beep();
    enter_screen();
    redraw_level = 2;
    note_if_not_run(status, command);
}

}  // namespace

// The file name never becomes part of the command text: the interpreter
// gets it as one argument of its own, so that no character of a name can
// change what runs. A command without a name runs as typed, with the one
// blank after it.
int run_command_line(const char* command, int entry_index, int stand_in) {
    settle_keys(2);
    char line[command_line_size];
    copy_text(line, command, longest_command);
    if (entry_index == -1) {
        std::strcat(line, " ");
        return dos_run_command(line);
    }
    char name[component_size];
    copy_entry_name(name, entry_index, sizeof name);
    return dos_run_tool(line, name, stand_in);
}

void run_tool(int which) {
    settle_keys(4);
    if (is_plain_file(cursor_index) == 0) {
        beep();
        return;
    }
    // A slot is read no further than its own bytes, NUL or not.
    char command[tool_name_size];
    copy_text(command, tool_command(which), tool_name_size - 1);
    run_on_user_screen(command, cursor_index, stand_in_for(which));
}

void enter_key_command() {
    flush_keyboard();
    if (entry_has_attr(cursor_index, dos_attr::directory) != 0 ||
        entry_has_attr(cursor_index, entry_kind::special) != 0) {
        enter_entry();
        return;
    }
    bool archive = wild_match(archive_extension, entry_table[cursor_index].ext) != 0;
    if (archive && settings_block.opt_archive_list != 0) {
        run_on_user_screen(archive_list_command, cursor_index, tool_stand_in::none);
        return;
    }
    run_tool(tool::viewer);
}

// The command's output stays on the user's screen until a key is struck;
// the command may have switched the text mode, so the screen is measured
// again before the panel comes back.
void dos_command() {
    settle_keys(4);
    if (prompt_input("[Dos Command] > ") == -1) {
        beep();
        return;
    }
    leave_screen();
    int status = run_command_line(input_line, -1);
    beep();
    (void)wait_any_key();
    find_screen_layout();
    enter_screen();
    redraw_level = 2;
    note_if_not_run(status, input_line);
}

// Handing files to the external tools, and DOS commands.
#pragma once

namespace tool {
constexpr int viewer = 0;
constexpr int editor = 1;
constexpr int binary_editor = 2;
}  // namespace tool

void enter_key_command();
void run_tool(int which);
void dos_command();
// Runs command through the command interpreter, with the name of entry
// entry_index (none for -1) as its one argument. stand_in is the kind of
// the user's own program that may run instead of a default tool the host
// lacks (tool_stand_in of the platform), or none. Returns what the
// interpreter returned.
int run_command_line(const char* command, int entry_index, int stand_in = -1);

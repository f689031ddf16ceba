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

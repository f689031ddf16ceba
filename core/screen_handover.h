// Handing the screen to the user and taking it back: at the end of the run
// and around external programs.
#pragma once

#include <cstdint>

// Every row blanked in one attribute (a DOS/V status line row in 07h).
void blank_screen(uint8_t attribute);
void leave_screen();
void enter_screen();
// Gives the screen back, restores the start drive and directory, ends with
// exit code 1.
[[noreturn]] void quit_program();

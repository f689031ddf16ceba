// TORVSET's console output: every character through DOS function 06h.
#pragma once

void put_console_text(const char* text);

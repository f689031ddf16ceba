// The one line editor every typed answer goes through, and the prompt,
// confirmation and pause windows built on it.
#pragma once

#include <cstdint>

// The answer of every prompt; prompt_input edits it.
constexpr int input_line_size = 80;
extern char input_line[input_line_size];

// Edits text in place on one row, after the prompt written at (column,
// row); what text holds on entry is the default shown. The final length
// after Enter, or -1 after Esc with text emptied. max_length is at most
// 120 bytes.
int edit_line(const char* prompt, int column, int row, char* text, int max_length);
// input_line, emptied first, edited in a one-line window; Esc beeps twice.
int prompt_input(const char* prompt);
// text1, a blank, text2 and text3, then the yes/no question with the
// default's letter; 1 yes, 0 no.
int confirm(const char* text1, const char* text2, const char* text3, int default_yes);
// "Hit any Key ! " on the user's screen through DOS, then the key's
// character.
uint8_t wait_any_key();

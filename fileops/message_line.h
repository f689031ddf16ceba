// The notes the file commands write on the message row while they work.
#pragma once

constexpr int message_text_size = 80;

// text becomes the parts one after the other (nullptr ends them early),
// cut to message_text_size with the NUL and never inside a double-byte
// character: a note only tells what is being done, so a long one is
// shortened rather than stopping the work it tells of.
void build_message(char* text, const char* a, const char* b = nullptr, const char* c = nullptr,
                   const char* d = nullptr);
// text at the message row's start, cut to the row; returns the column just
// after what was written.
int show_message(const char* text);
void blank_message_line();

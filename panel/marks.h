// Marking files: each mark is a running number, and commands take marked
// files in the order they were marked. Owns the mark counter and totals
// (a directory re-read recounts the totals of the marks it keeps); writes
// the entries' mark fields.
#pragma once

#include <cstdint>

extern uint16_t mark_counter;
extern int16_t marked_count;
extern uint64_t marked_bytes;

uint32_t allocated_size(int index);
void toggle_mark();
void mark_and_stay();
void mark_and_down();
// reset_marks: clear every mark, or mark all files when none is marked and
// clear them all otherwise (Home).
constexpr int clear_marks = 0;
constexpr int toggle_marks = 1;
void reset_marks(int toggle_all);
void invert_marks();
void draw_mark(int index);
void draw_page_marks();
void draw_mark_totals();

// Joining the marked files, in the order they were marked, into one target
// file: as text (a final end-of-file mark of the target overwritten before
// each source) or as binary (every byte kept).
#pragma once

#include <cstdint>

// binary 0 text (F1), 1 binary (F2); append 1 when the target exists. The
// target is input_line.
void catenate_marked(int binary, int append);
// When path's stamp is later than date and time (date first, unsigned),
// date and time become it.
void newest_stamp(uint16_t& date, uint16_t& time, const char* path);
// Appends the whole source to the target (created when missing): 255, or
// "Write Error", "Read Error", "Insuffient Memory". mode 1 is binary.
uint16_t catenate_append(const char* source, const char* target, int mode);

// The information area above the list: drive figures, path, the cursor
// entry's details, the page display and the labels of the frame.
#pragma once

#include <cstdint>

#include "panel/disk_info.h"

// Width of a byte figure of the information area and the destination note.
constexpr int info_figure_width = 11;

void draw_info_frame();
void draw_info_values();
// The Free and Used figures of the first row.
void draw_free_and_used(const disk_figures& figures);
void show_cursor_details(int index);
void show_file_class(int index);
// A byte figure right-aligned in width cells, or " MediaErr " at the
// field's column for a failed query.
void put_free_figure(uint64_t value, int width, int column, int row, uint8_t attribute);
// A byte figure in width cells: in bytes where all its digits fit, else in
// whole K, then M, then G (units of 1,024 or 1,000 by the 1K option), the
// unit letter in the field's last cell.
void put_byte_figure(uint64_t value, int width, int column, int row, uint8_t attribute);
// An entry's size in width cells: in bytes where it fits with its thousands
// separators; else in whole K, M or G as above, with a blank before the
// count so that it never runs into the name before the field; ">4G" for the
// largest size a directory record holds, which larger files report too.
void put_size_figure(uint32_t size, int width, int column, int row, uint8_t attribute);

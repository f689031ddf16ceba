// Numbers, DOS dates and times and the clock, converted into small static
// buffers and written in one put_cells call each.
#pragma once

#include <cstdint>

void put_ulong(uint32_t value, int width, int column, int row, uint8_t attribute);
void put_int(int16_t value, int width, int column, int row, uint8_t attribute);
void put_dos_date(uint16_t date, int column, int row, uint8_t attribute);
void put_dos_time(uint16_t time, int width, int column, int row, uint8_t attribute);
// Writes date and time only when the time of day has moved on.
void put_clock(int date_column, int date_row, int time_column, int time_row, uint8_t attribute);
// The tens and ones digit of n (0 to 99).
void two_digits(int n, char* out);

// The PC the program runs on: one plain function per BIOS service it uses.
//
// Registers are fixed-width integers; a service that returns several
// registers returns them through references. Nothing here reports failure:
// a BIOS function the adapter lacks simply has no effect, as on real
// hardware.
#pragma once

#include <cstdint>

// --- Video, interrupt 10h -------------------------------------------------

// 0Fh: current video mode (AL), columns (AH) and active display page (BH).
void bios_get_video_mode(uint8_t& mode, uint8_t& columns, uint8_t& page);

// A byte of the BIOS data area at segment 0040h. 84h holds rows minus one.
uint8_t bios_data_area_byte(uint16_t offset);

// 01h: cursor start line (CH) and end line (CL); CX = 2000h hides it.
void bios_set_cursor_type(uint16_t cx);

// 02h: cursor position on a display page.
void bios_set_cursor_position(uint8_t page, uint8_t row, uint8_t column);

// 03h: cursor shape (CX) and position (DH row, DL column) of a page.
void bios_get_cursor(uint8_t page, uint16_t& shape, uint8_t& row, uint8_t& column);

// 09h: character and attribute written count times at the cursor; the
// cursor does not move.
void bios_write_char_attr(uint8_t page, uint8_t character, uint8_t attribute, uint16_t count);

// 1002h: all 16 palette registers and the overscan register (17 bytes).
void bios_set_all_palette(const uint8_t* registers);

// 1003h: BL = 0 makes attribute bit 7 a bright background, 1 blinking.
void bios_set_blink(uint8_t bl);

// 1009h: read all 16 palette registers and the overscan register.
void bios_get_all_palette(uint8_t* registers);

// 1D02h (DOS/V): shift status line; returns BX.
uint16_t bios_get_shift_status_line();

// --- The text buffer ----------------------------------------------------------
//
// The text buffer lies outside the program's data segment (B800h:0000h, or
// where a DOS/V driver puts it) and is reached only through these services,
// never through a pointer. A cell is addressed by its number, row * columns
// + column with the columns of the last mode query; each cell is a
// character byte and an attribute byte. Writes beyond the buffer's last
// cell are dropped.

// FEh (DOS/V): asks for the video buffer address with ES:DI = B800h:0000h;
// the cell writes go wherever the answer points from then on (B800h:0000h
// without a DOS/V driver).
void bios_get_video_buffer();

// One cell.
void text_put_cell(uint16_t cell, uint8_t character, uint8_t attribute);
// count cells from cell on: characters[i] in cell + i, all in attribute.
void text_put_cells(uint16_t cell, const char* characters, uint8_t attribute, uint16_t count);
// count cells from cell on, all the same character and attribute.
void text_fill_cells(uint16_t cell, uint8_t character, uint8_t attribute, uint16_t count);

// FFh (DOS/V): the count cells from cell on have changed (ES:DI = the video
// buffer address of cell). The program follows every write above with one.
void bios_refresh_cells(uint16_t cell, uint16_t count);

// --- Keyboard, interrupt 16h ----------------------------------------------

// 00h / 10h: wait for a key and take it; AH scan code, AL character.
uint16_t bios_read_key();
uint16_t bios_read_key_enhanced();

// 01h / 11h: true (ZF clear) when a key is waiting; key gets it without
// taking it from the buffer.
bool bios_check_key(uint16_t& key);
bool bios_check_key_enhanced(uint16_t& key);

// 02h: shift flags: bit 0 right Shift, 1 left Shift, 2 Ctrl, 3 Alt,
// 4 Scroll Lock, 5 Num Lock, 6 Caps Lock, 7 Insert.
uint8_t bios_get_shift_flags();

// 05h: store a key word (CX) into the buffer; AL 0 stored, 1 buffer full.
uint8_t bios_store_key(uint16_t cx);

// --- Wait (interrupt 15h) and speaker ---------------------------------------

// 15h function 86h: wait CX:DX microseconds.
void bios_wait(uint16_t cx, uint16_t dx);

// Port input and output, for the timer (42h, 43h) and the speaker gate (61h).
void port_write(uint16_t port, uint8_t value);
uint8_t port_read(uint16_t port);

// STI.
void enable_interrupts();

// The video BIOS and the text buffer. The buffer lies outside the data
// segment (B800h, or where a DOS/V driver puts it), so cells are written
// with ES on its segment, and a DOS/V driver is told of each change.
#include "platform/dos/interrupt_call.h"
#include "platform/dos/real_mode.h"
#include "platform/pc.h"

namespace {

constexpr uint16_t text_segment = 0xB800;
constexpr uint16_t columns_offset = 0x4A;  // in the BIOS data area
constexpr uint16_t last_row_offset = 0x84;
constexpr uint8_t rows_of_old_adapters = 25;

uint16_t buffer_segment = text_segment;
uint16_t buffer_offset = 0;
uint16_t screen_cells = 80 * rows_of_old_adapters;
bool has_dosv_driver = false;

registers video_call(uint16_t ax, uint32_t bx = 0, uint32_t cx = 0, uint32_t dx = 0) {
    return interrupt_with<0x10>(ax, bx, cx, dx);
}

// The cells of the screen in the current mode; adapters before the EGA
// leave the rows byte 0.
uint16_t cells_of_mode() {
    uint16_t columns = real_mode::far_word(0x0040, columns_offset);
    uint8_t last_row = real_mode::far_byte(0x0040, last_row_offset);
    uint16_t rows = last_row == 0 ? rows_of_old_adapters : static_cast<uint16_t>(last_row + 1);
    return static_cast<uint16_t>(columns * rows);
}

// The part of a run that lies on the screen: nothing is written past it,
// and an offset never wraps inside the buffer's segment.
uint16_t cells_on_screen(uint16_t cell, uint16_t count) {
    if (cell >= screen_cells) return 0;
    return count < screen_cells - cell ? count : static_cast<uint16_t>(screen_cells - cell);
}

uint32_t offset_of_cell(uint16_t cell) {
    return static_cast<uint32_t>(buffer_offset) + 2u * cell;
}

}  // namespace

void bios_get_video_mode(uint8_t& mode, uint8_t& columns, uint8_t& page) {
    registers r = video_call(0x0F00);
    mode = r.al();
    columns = r.ah();
    page = static_cast<uint8_t>(r.bx >> 8);
}

uint8_t bios_data_area_byte(uint16_t offset) {
    return real_mode::far_byte(0x0040, offset);
}

void bios_set_cursor_type(uint16_t cx) {
    (void)video_call(0x0100, 0, cx);
}

void bios_set_cursor_position(uint8_t page, uint8_t row, uint8_t column) {
    (void)video_call(0x0200, static_cast<uint32_t>(page) << 8, 0, (static_cast<uint32_t>(row) << 8) | column);
}

void bios_get_cursor(uint8_t page, uint16_t& shape, uint8_t& row, uint8_t& column) {
    registers r = video_call(0x0300, static_cast<uint32_t>(page) << 8);
    shape = static_cast<uint16_t>(r.cx);
    row = r.dh();
    column = r.dl();
}

void bios_write_char_attr(uint8_t page, uint8_t character, uint8_t attribute, uint16_t count) {
    (void)video_call(static_cast<uint16_t>(0x0900 | character),
                     (static_cast<uint32_t>(page) << 8) | attribute, count);
}

// ES:DX, and ES is the data segment.
void bios_set_all_palette(const uint8_t* registers) {
    (void)video_call(0x1002, 0, 0, near_address(registers));
}

void bios_set_blink(uint8_t bl) {
    (void)video_call(0x1003, bl);
}

void bios_get_all_palette(uint8_t* registers) {
    (void)video_call(0x1009, 0, 0, near_address(registers));
}

// Asked with ES:DI = B800h:0; a DOS/V driver answers with its own buffer.
void bios_get_video_buffer() {
    uint16_t segment = text_segment;
    uint32_t di = 0, ax = 0xFE00;
    asm volatile(
        "pushw %%es\n\tmovw %w0, %%es\n\tpushl %%ebp\n\tint $0x10\n\tpopl %%ebp\n\tmovw %%es, %w0\n\tpopw "
        "%%es"
        : "+r"(segment), "+D"(di), "+a"(ax)
        :
        : "cc", "memory");
    buffer_segment = segment;
    buffer_offset = static_cast<uint16_t>(di);
    has_dosv_driver = segment != text_segment || di != 0;
    screen_cells = cells_of_mode();
}

void text_fill_cells(uint16_t cell, uint8_t character, uint8_t attribute, uint16_t count) {
    count = cells_on_screen(cell, count);
    if (count == 0) return;
    uint32_t di = offset_of_cell(cell), cx = count;
    uint32_t ax = (static_cast<uint32_t>(attribute) << 8) | character;
    asm volatile("pushw %%es\n\tmovw %w3, %%es\n\tcld\n\trep stosw\n\tpopw %%es"
                 : "+D"(di), "+c"(cx), "+a"(ax)
                 : "r"(buffer_segment)
                 : "cc", "memory");
}

void text_put_cell(uint16_t cell, uint8_t character, uint8_t attribute) {
    text_fill_cells(cell, character, attribute, 1);
}

void text_put_cells(uint16_t cell, const char* characters, uint8_t attribute, uint16_t count) {
    count = cells_on_screen(cell, count);
    if (count == 0) return;
    uint32_t si = real_mode::offset_of(characters), di = offset_of_cell(cell), cx = count;
    uint32_t ax = static_cast<uint32_t>(attribute) << 8;
    asm volatile("pushw %%es\n\tmovw %w4, %%es\n\tcld\n1:\tlodsb\n\tstosw\n\tloop 1b\n\tpopw %%es"
                 : "+S"(si), "+D"(di), "+c"(cx), "+a"(ax)
                 : "r"(buffer_segment)
                 : "cc", "memory");
}

// FFh with ES:DI = the buffer address of the first cell; only a DOS/V
// driver wants it (the plain adapter shows its buffer as it is).
void bios_refresh_cells(uint16_t cell, uint16_t count) {
    count = cells_on_screen(cell, count);
    if (!has_dosv_driver || count == 0) return;
    uint32_t ax = 0xFF00, di = offset_of_cell(cell), cx = count;
    asm volatile("pushw %%es\n\tmovw %w3, %%es\n\tpushl %%ebp\n\tint $0x10\n\tpopl %%ebp\n\tpopw %%es"
                 : "+a"(ax), "+D"(di), "+c"(cx)
                 : "r"(buffer_segment)
                 : "cc", "memory");
}

uint16_t bios_get_shift_status_line() {
    return static_cast<uint16_t>(video_call(0x1D02).bx);
}

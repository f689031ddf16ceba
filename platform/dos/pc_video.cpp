// The video BIOS and the text buffer. The compiled code reaches only the
// data segment, so the program writes its cells into a shadow of the text
// buffer here, and each refresh of cells copies them to the adapter's
// buffer (B800h, or the one a DOS/V driver names) and tells the driver.
#include "platform/dos/interrupt_call.h"
#include "platform/dos/real_mode.h"
#include "platform/pc.h"

namespace {

constexpr uint16_t text_segment = 0xB800;
// 80 columns by 50 rows at most.
constexpr unsigned shadow_size = 80 * 50 * 2;
uint8_t shadow[shadow_size];

uint16_t buffer_segment = text_segment;
uint16_t buffer_offset = 0;
bool has_dosv_driver = false;

registers video_call(uint16_t ax, uint32_t bx = 0, uint32_t cx = 0, uint32_t dx = 0) {
    registers r;
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    call_interrupt<0x10>(r);
    return r;
}

// FFh: the count cells from ES:DI on have changed.
void tell_dosv_driver(uint16_t offset, uint16_t count) {
    uint32_t ax = 0xFF00, di = offset, cx = count;
    asm volatile("pushw %%es\n\tmovw %w3, %%es\n\tpushl %%ebp\n\tint $0x10\n\tpopl %%ebp\n\tpopw %%es"
                 : "+a"(ax), "+D"(di), "+c"(cx)
                 : "r"(buffer_segment)
                 : "cc", "memory");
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
// The program keeps writing into the shadow it passed in.
uint8_t* bios_get_video_buffer(uint8_t* es_di) {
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
    return es_di;
}

void bios_refresh_cells(const uint8_t* first, uint16_t count) {
    uint32_t at = static_cast<uint32_t>(first - shadow);
    if (first < shadow || at >= shadow_size) return;
    uint32_t bytes = static_cast<uint32_t>(count) * 2;
    if (bytes > shadow_size - at) bytes = shadow_size - at;
    uint16_t offset = static_cast<uint16_t>(buffer_offset + at);
    real_mode::copy_to_far(buffer_segment, offset, first, static_cast<uint16_t>(bytes));
    if (has_dosv_driver) tell_dosv_driver(offset, static_cast<uint16_t>(bytes / 2));
}

uint16_t bios_get_shift_status_line() {
    return static_cast<uint16_t>(video_call(0x1D02).bx);
}

uint8_t* bios_default_text_buffer() {
    return shadow;
}

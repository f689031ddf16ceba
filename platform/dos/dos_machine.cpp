// The clock, the version, break checking, the DBCS table and the end.
#include "platform/dos.h"
#include "platform/dos/interrupt_call.h"
#include "platform/dos/real_mode.h"

namespace {

// DOS keeps the lead-byte table in its own segment; this copy holds up to
// seven ranges and always ends with the zero word.
uint8_t lead_byte_table[16];

}  // namespace

void dos_get_date(uint16_t& year, uint8_t& month, uint8_t& day, uint8_t& weekday) {
    registers r = dos_call(0x2A00);
    year = static_cast<uint16_t>(r.cx);
    month = r.dh();
    day = r.dl();
    weekday = r.al();
}

void dos_get_time(uint8_t& hour, uint8_t& minute, uint8_t& second, uint8_t& hundredths) {
    registers r = dos_call(0x2C00);
    hour = static_cast<uint8_t>(r.cx >> 8);
    minute = static_cast<uint8_t>(r.cx);
    second = r.dh();
    hundredths = r.dl();
}

uint16_t dos_get_version() {
    return static_cast<uint16_t>(dos_call(0x3000).ax);
}

uint8_t dos_get_break_state() {
    return dos_call(0x3300).dl();
}

void dos_set_break_state(uint8_t state) {
    (void)dos_call(0x3301, 0, 0, state);
}

// 6300h answers in DS:SI, so DS is kept around the call; a DOS without the
// service leaves AL nonzero or DS:SI unset, and the table stays empty.
const uint8_t* dos_get_dbcs_table() {
    uint16_t segment;
    uint32_t offset = 0, ax = 0x6300;
    asm volatile("pushw %%ds\n\tint $0x21\n\tmovw %%ds, %w0\n\tpopw %%ds"
                 : "=r"(segment), "+S"(offset), "+a"(ax)
                 :
                 : "cc", "memory");
    for (uint8_t& byte : lead_byte_table)
        byte = 0;
    if ((ax & 0xFF) != 0 || (segment == real_mode::data_segment() && offset == 0)) return lead_byte_table;
    for (unsigned i = 0; i + 2 < sizeof lead_byte_table; i += 2) {
        uint16_t range = real_mode::far_word(segment, static_cast<uint16_t>(offset + i));
        if (range == 0) break;
        lead_byte_table[i] = static_cast<uint8_t>(range);
        lead_byte_table[i + 1] = static_cast<uint8_t>(range >> 8);
    }
    return lead_byte_table;
}

void dos_terminate(uint8_t exit_code) {
    (void)dos_call(static_cast<uint16_t>(0x4C00 | exit_code));
    __builtin_unreachable();
}

#include "platform/dos/dos_start.h"

#include "platform/dos.h"
#include "platform/dos/interrupt_call.h"
#include "platform/dos/real_mode.h"

namespace {

constexpr uint16_t command_tail_offset = 0x80;
constexpr uint16_t command_tail_size = 128;

uint8_t command_tail[command_tail_size];
// DOS's own disk transfer area is the command tail's place in the program
// segment prefix; searches get this one instead.
uint8_t first_transfer_area[128];

// The block starts at the program segment prefix. Shrinking never fails
// for want of memory, so the answer is not needed.
void shrink_memory_block() {
    uint16_t largest;
    auto paragraphs = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(dos_program_paragraphs));
    (void)dos_resize(dos_psp_segment, paragraphs, largest);
}

}  // namespace

void dos_start() {
    shrink_memory_block();
    real_mode::copy_from_far(command_tail, dos_psp_segment, command_tail_offset, command_tail_size);
    dos_set_dta(first_transfer_area);
}

const uint8_t* dos_get_command_tail() {
    return command_tail;
}

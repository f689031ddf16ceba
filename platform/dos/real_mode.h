// What the DOS platform knows of the machine below the compiled code: the
// segments the start-up found, and copies between the data segment and far
// memory (the compiled code reaches only the data segment).
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {
// Set by the start-up.
extern uint16_t dos_psp_segment;
// Set by the link: the paragraphs from the program segment prefix to the end
// of the code, and the free memory between the data and the stack.
extern char dos_program_paragraphs[];
extern char dos_heap_start[];
extern char dos_heap_end[];
}

namespace real_mode {

// The segment that DS, ES and SS hold.
uint16_t data_segment();
// CS.
uint16_t code_segment();

// An address of the data segment as the 16-bit offset an interrupt service
// takes.
inline uint16_t offset_of(const volatile void* pointer) {
    return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(pointer));
}

void copy_from_far(void* to, uint16_t segment, uint16_t offset, uint16_t count);
void copy_to_far(uint16_t segment, uint16_t offset, const void* from, uint16_t count);
uint8_t far_byte(uint16_t segment, uint16_t offset);
uint16_t far_word(uint16_t segment, uint16_t offset);

}  // namespace real_mode

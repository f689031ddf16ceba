// DOS memory blocks. A block lies outside the data segment, and the
// compiled code reaches only the data segment through its pointers: a
// block cannot be handed out as a pointer. Until blocks are handed out as
// segments, every request is refused as DOS refuses one it cannot meet,
// so that the program reports the lack of memory instead of writing
// through a pointer that does not reach the block.
#include "platform/dos.h"

dos_result dos_allocate(uint16_t, void*& block, uint16_t& largest) {
    block = nullptr;
    largest = 0;
    return {dos_error::insufficient_memory, true};
}

dos_result dos_free(void*) {
    return {dos_error::invalid_block, true};
}

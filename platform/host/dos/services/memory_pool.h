// DOS memory (48h, 49h, 4Ah): blocks of paragraphs from a bounded pool the
// size of a DOS machine's free conventional memory, placed first fit, so
// that running out of memory really happens. A block is known by its
// segment; each is a host allocation of its own, so that the sanitizers
// watch its bounds too.
#pragma once

#include <cstdint>

namespace host::dos {

// Frees every block (a new start of the machine).
void reset_memory_pool();

// The host address of count bytes at segment:offset. A range that is not
// inside one block is a fault of the program: the process stops there.
uint8_t* block_bytes(uint16_t segment, uint16_t offset, uint32_t count);

}  // namespace host::dos

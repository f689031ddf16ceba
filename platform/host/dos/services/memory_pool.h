// DOS memory (48h, 49h): blocks of paragraphs from a bounded pool the size of
// a DOS machine's free conventional memory, placed first fit, so that
// running out of memory really happens. Each block is a host allocation of
// its own, so that the sanitizers watch its bounds.
#pragma once

namespace host::dos {

// Frees every block (a new start of the machine).
void reset_memory_pool();

}  // namespace host::dos

// TORV.EXE on DOS: the platform's start, then the program's entry.
#include "core/torv_main.h"
#include "platform/dos/dos_start.h"

extern "C" [[noreturn]] void dos_program_entry() {
    dos_start();
    torv_main();
}

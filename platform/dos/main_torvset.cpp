// TORVSET.EXE on DOS: the platform's start, then the customiser, whose
// result is the exit code.
#include "customiser/torvset_main.h"
#include "platform/dos.h"
#include "platform/dos/dos_start.h"

extern "C" [[noreturn]] void dos_program_entry() {
    dos_start();
    dos_terminate(torvset_main());
}

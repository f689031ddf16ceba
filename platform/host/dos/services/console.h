// The console hooks as the other services of the host's DOS use them.
#pragma once

#include "platform/host/dos/naming/directory_listing.h"
#include "platform/host/host_dos.h"

namespace host::dos {

// The hooks in force, with the standard-stream defaults filled in.
const console_hooks& hooks();

// At the start of every service that does disk or file work: a new DOS
// call, as the listings count their use.
inline void note_disk_activity() {
    note_dos_call();
    hooks().activity();
}

}  // namespace host::dos

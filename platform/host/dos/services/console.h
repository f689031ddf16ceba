// The console hooks as the other services of the host's DOS use them.
#pragma once

#include "platform/host/host_dos.h"

namespace host::dos {

// The hooks in force, with the standard-stream defaults filled in.
const console_hooks& hooks();

// At the start of every service that does disk or file work.
inline void note_disk_activity() {
    hooks().activity();
}

}  // namespace host::dos

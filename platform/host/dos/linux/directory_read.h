// The next entry of an open host directory, with its failure told apart
// from the end of the directory.
#pragma once

#include "platform/host/dos/linux/host_calls.h"

namespace host::dos {

// nullptr at the end (error 0) or on a failure (error the host's code).
dirent* read_entry(DIR* dir, int& error);

}  // namespace host::dos

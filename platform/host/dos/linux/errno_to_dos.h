// The one place where a Linux errno becomes what DOS reports.
#pragma once

#include <cstdint>

#include "platform/host/dos/services/critical_error.h"

namespace host::dos {

// A failed host call by its errno: device errors (read-only file system, I/O
// error, a medium or server gone) become critical errors of drive, the rest
// DOS errors; a missing file or directory gives not_found.
outcome from_errno(int error, uint8_t drive, bool write, uint16_t not_found);

}  // namespace host::dos

// The one place where a Linux errno becomes what DOS reports, and where the
// rest of the host's DOS learns what kind of failure a host call had. Past
// this header an error is an opaque code: 0 for none, otherwise only given
// back here.
#pragma once

#include <cstdint>

#include "platform/host/dos/services/critical_error.h"

namespace host::dos {

// A failed host call by its errno: device errors (read-only file system, I/O
// error, a medium or server gone) become critical errors of drive, the rest
// DOS errors; a missing file or directory gives not_found.
outcome from_errno(int error, uint8_t drive, bool write, uint16_t not_found);

// The error of the host call that has just failed.
int last_error();

// The name is not there.
bool missing(int error);
// The name is taken already (an exclusive create found it).
bool name_taken(int error);
// The name is not there, or a directory on its way is not one.
bool missing_on_the_way(int error);
// A signal came before anything was done: the call is made again.
bool interrupted(int error);
// No room left on the disk (or in the user's share of it, or in the file).
bool disk_full(int error);

// The codes the host's DOS gives for failures of its own finding: the
// directory at a path is another one since it was looked at; the entry at
// a path is no directory.
int directory_replaced();
int not_a_directory();

}  // namespace host::dos

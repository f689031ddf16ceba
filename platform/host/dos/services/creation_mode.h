// The permission bits an exclusive create gives a new file: the mode asked
// for, less the process's umask, unless the directory has a default access
// list, which the file system applies instead. Where the create is known
// to give exactly the mode a copy wants, no change of mode follows it.
#pragma once

#include <string>

#include "platform/host/dos/linux/host_calls.h"
#include "platform/host/dos/naming/directory_listing.h"

namespace host::dos {

// Whether a file created with mode in the directory of listing (at
// host_dir) gets that mode as it is. The umask is read once a run; the
// directory's default access list is asked once while its watch vouches
// that its attributes did not change. False where either cannot be told.
bool create_gives_mode(const directory_listing* listing, const std::string& host_dir, mode_t mode);

// A new run: the umask is read again at the next create.
void forget_creation_mask();

}  // namespace host::dos

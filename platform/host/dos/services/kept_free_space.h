// A drive's free space, kept between looks. Asking the file system is a
// system call, and a copy asks before and after every file; between two
// real looks the figure is the last look's, less what the host's own
// writes have taken since. A look is real again
//   - a quarter of a second after the last one (another program's use of
//     the disk shows by then),
//   - after anything of the host's own whose effect on the disk it does
//     not count (a delete, a file cut short, a directory made or removed,
//     a stream written, a write that failed or came up short: the full
//     disk that a failing write meets is reported at the next look),
//   - and always while the figure is near the end of the disk, where a
//     block counted wrong could change an answer.
#pragma once

#include <cstdint>
#include <string>

#include "platform/host/dos/linux/host_calls.h"

namespace host::dos {

// The file system of the drive unit whose host directory is root, as the
// last look saw it or as a real look sees it now; the host's error code
// when the look failed.
bool look_at_free_space(int unit, const std::string& root, struct statvfs& fs, int& error);

// A file of the file system device grew from old_end to new_end bytes by
// the host's own write.
void note_space_taken(dev_t device, uint64_t old_end, uint64_t new_end);

// Every figure is looked at again next time.
void forget_free_space();

}  // namespace host::dos

// The names new files and directories get in a listing, and the
// listing's books after the host's own creates and deletes.
#pragma once

#include <string_view>

#include "platform/host/dos/naming/path_resolution.h"

namespace host::dos {

// The host name the location's final name is created under, into
// host_name: the host name that last held that DOS name in the directory
// when that file is gone (a DOS name keeps meaning one host name for the
// run), else the DOS name in lower case unless the drive keeps upper case.
// False when the name has no host form.
bool new_host_name(dos_location& at);

// A new file or directory under the DOS name of a source whose host name
// is source_host (a copy): that host name, case included, and the same DOS
// name, when the directory holds no such host name and the DOS name was
// never given there to another. False (nothing changed) otherwise; the 8.3
// name is made then.
bool carry_host_name(dos_location& at, std::string_view source_host);
// The same as far as the directory's listing tells, without asking the
// file system: for a file made by an exclusive create, which the file
// system refuses where the name clashes (then the 8.3 name is made).
bool carry_listed_host_name(dos_location& at, std::string_view source_host);

// After the host's own change: the entry of the location's final name
// added to (or removed from) the directory's listing in place.
void note_added(dos_location& at);
void note_removed(dos_location& at);

}  // namespace host::dos

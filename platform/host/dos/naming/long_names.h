// Long names: the host names of a drive as DOS's long-name services show
// them, in the code page, and paths that hold them turned into the 8.3
// paths that reach the same files. Everything is looked up through the
// drive's resolution, so a long name never reaches what an 8.3 path could
// not.
#pragma once

#include <string>
#include <string_view>

#include "platform/host/dos/naming/path_resolution.h"

namespace host::dos {

// The longest path a long-name service takes or gives, without its NUL.
constexpr std::size_t max_long_path_text = 260;
constexpr std::size_t max_long_name_text = 255;

// The 8.3 path ("C:\DOCUME~1\NOTES.TXT") of a full or relative path whose
// components may be 8.3 names or host names typed in the code page. A
// component that is no DOS name of its directory is matched against the
// directory's host names without regard to case, and must match exactly
// one; otherwise a missing path (03h) or, for the last component, a
// missing file (02h).
outcome short_path_of(const char* path, std::string& short_path);

// The full long path of the same: every component the host name as the
// code page shows it. A host name the code page cannot show, or one that
// a path could not carry (a character no long name may hold, a byte the
// program's routines would take for a lead byte), keeps its alias, and
// kept_alias says so.
outcome long_path_of(const char* path, std::string& long_path, bool& kept_alias);

// A new long name in a directory that path names by its components (long
// or short): at is that directory, with host_name the name to make, and
// name the final component as typed. A name that is a plain 8.3 name
// gives plain true so that the 8.3 service makes it as DOS names are made.
// The name must be a long name a DOS could make (trailing blanks and dots
// are dropped, as DOS drops them) and no host name of the directory may
// already be it in any case (05h).
outcome locate_new_long_name(const char* path, dos_location& at, std::string& short_path, bool& plain);

// After a long name was made: its DOS name must leave the path within
// DOS's limits; false when it does not (the caller takes the name back).
bool new_long_name_fits(const dos_location& at);

}  // namespace host::dos

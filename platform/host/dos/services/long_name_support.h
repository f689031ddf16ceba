// Whether the long-name services answer: the machine may go without them
// (as a DOS before version 7 does), and so may a drive of its own.
#pragma once

namespace host::dos {

// False where the DOS has no long names, or the drive of path (its letter,
// or the default drive) is mapped without them.
bool long_names_serve(const char* path);

}  // namespace host::dos

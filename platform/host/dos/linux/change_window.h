// How long after a change a time stamp can be trusted to show the next
// one: the host clocks that stamp files tick coarsely.
#pragma once

#include <ctime>

namespace host::dos {

// Whether a time stamp lies so far back that a later change cannot carry
// the same stamp (fine: the file system keeps parts of a second).
bool changed_long_ago(const timespec& when, bool fine);

}  // namespace host::dos

// Where the host's helper threads run. The kernel puts a new thread on the
// processor of the thread that starts it, where it waits until that thread
// gives the processor up: a helper started by the host's busy thread came
// to its first batch milliseconds late, after the host's thread had
// described most of it alone. A woken helper may be drawn to its waker's
// processor the same way.
#pragma once

#include <thread>

namespace host::dos {

// Notes the processor the calling thread (the host's own) runs on now.
void note_host_processor();

// Keeps a thread just started off the processor noted and the caller's own,
// for its whole run; left where it is when no other processor is allowed.
void place_apart(std::thread& helper);

}  // namespace host::dos

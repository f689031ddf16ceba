// Faults on demand for tests: any call of the host's DOS into Linux can be
// made to fail with any errno, or a write to move fewer bytes than asked,
// at its Nth use from now. Counting starts when a fault is planned; reset
// puts every call back to the C library.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/host/dos/linux/host_calls.h"

namespace host::dos::faults {

// Every use of a planned fault, until reset.
constexpr unsigned every_use = 0;

// The nth use of call from now fails with error, and so do the next
// times - 1 uses after it (every_use: all uses from the nth on).
void fail(host_call call, int error, unsigned nth = 1, unsigned times = 1);
// The nth write from now moves at most bytes.
void write_short(unsigned nth, std::size_t bytes);
// Just before the nth use of call from now, action runs once: the world
// changes between two steps of a command (a medium taken out after the
// drive was tested, say).
void before_use(host_call call, unsigned nth, void (*action)());
// The host's clock runs seconds ahead from now on: a listing or a stored
// attribute read after a change counts as settled without a wait.
void move_clock(int64_t seconds);
// The next look at the queue of change events finds it overflowed: the
// events queued so far are dropped, as the kernel drops them, and what
// they would have said is unknown.
void overflow_queue();
// From now on the faults meet only what lies below host_dir: a use that
// names a path there, or a descriptor or directory opened there (a disk
// that goes bad while the others work). opens_that_write: of the opens,
// only those that may write or create. Uses elsewhere are not counted.
void only_below(const char* host_dir, bool opens_that_write = false);
// How often call has been used since the first fault was planned.
unsigned uses(host_call call);
void reset();

}  // namespace host::dos::faults

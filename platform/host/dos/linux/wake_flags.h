// Words in memory that the kernel sets when a descriptor of the change set
// is woken, so that a look at the set while nothing happened costs no
// call. A multishot poll of an io_uring on each descriptor: the wake of a
// descriptor (an event queued, the mount table changed) queues the ring's
// work and sets a flag in the ring's shared memory inside the changing
// program's own system call, as the event itself is queued there; the work,
// run at this thread's next return from the kernel, leaves a completion in
// the ring. Either shows a wake before the next DOS call looks.
//
// Only the thread that armed the flags reads them: the ring's work runs on
// that thread alone. Anywhere else (another thread, a forked child, a
// kernel without io_uring, a ring that failed) the flags say "woken" and
// every look asks the kernel as before.
#pragma once

namespace host::dos {

// Makes the ring, on any thread; the host's thread arms its flags on it
// at its next look. Without it, the first flag makes the ring itself.
void make_wake_flags_ring();
// A helper makes the ring: the host's thread looks as before until it is
// made, rather than wait for it.
void make_wake_flags_ring_elsewhere();

// Flags fd's wakes by the poll events given (POLLIN, POLLPRI), armed at
// once or, while the ring is being made, at a later look. False where none
// can be: the flags then say "woken" until they are dropped.
bool flag_wakes_of(int fd, unsigned events);
// Flags changes of the mount table, on a descriptor of its own.
bool flag_mount_table_changes();

// Whether a flagged descriptor may have been woken since the flags were
// last lowered; true unless every wake since is known to be none.
bool woken_since_lowered();

// Lowers the flags before the look they sent for: a wake from now on
// raises them again, so one that comes during the look is looked at next
// time too.
void lower_wake_flags();

// Drops the flags and their ring (with the change set).
void drop_wake_flags();

}  // namespace host::dos

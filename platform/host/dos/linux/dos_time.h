// DOS's packed date and time (bits 15-9 years since 1980, 8-5 month, 4-0
// day; bits 15-11 hours, 10-5 minutes, 4-0 seconds / 2) in local time.
#pragma once

#include <cstdint>
#include <ctime>

namespace host::dos {

// The local time zone as the environment (TZ) or the system's zone file
// gives it now: read at the start of a run, and kept for the whole run.
void read_time_zone();

// The host's wall clock, read through the call table so that a test can
// move it; the start of 1970 when it cannot be read.
timespec host_clock_now();
// A host time broken down in local time.
tm local_time_of(time_t when);

// A host time as DOS stores it, clamped to 1980-01-01 00:00:00 ...
// 2107-12-31 23:59:58.
void pack_dos_time(time_t when, uint16_t& time, uint16_t& date);
// The host time of a packed date and time (fields out of range carry over
// as the C library normalises them).
time_t unpack_dos_time(uint16_t time, uint16_t date);
// The host time at which the local clock shows wall (seconds since 1970 as
// if local time were UTC): a wall time shown twice counts as its first
// showing, one skipped when the clock went forward as the same moment an
// hour on, as the offset before the change gives it.
time_t local_to_host_time(time_t wall);

}  // namespace host::dos

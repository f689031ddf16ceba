// DOS's packed date and time (bits 15-9 years since 1980, 8-5 month, 4-0
// day; bits 15-11 hours, 10-5 minutes, 4-0 seconds / 2) in local time.
#pragma once

#include <cstdint>
#include <ctime>

namespace host::dos {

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

}  // namespace host::dos

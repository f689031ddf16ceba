// DOS's packed date and time (bits 15-9 years since 1980, 8-5 month, 4-0
// day; bits 15-11 hours, 10-5 minutes, 4-0 seconds / 2) in local time.
#pragma once

#include <cstdint>
#include <ctime>

namespace host::dos {

// A host time as DOS stores it, clamped to 1980-01-01 00:00:00 ...
// 2107-12-31 23:59:58.
void pack_dos_time(time_t when, uint16_t& time, uint16_t& date);
// The host time of a packed date and time (fields out of range carry over
// as the C library normalises them).
time_t unpack_dos_time(uint16_t time, uint16_t date);

}  // namespace host::dos

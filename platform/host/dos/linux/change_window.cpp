// The window within which a change may hide behind an unchanged stamp.
#include "platform/host/dos/linux/change_window.h"

#include <cstdint>

#include "platform/host/dos/linux/dos_time.h"

namespace host::dos {

namespace {

// Host clocks tick coarsely (a few milliseconds locally, up to two seconds
// on FAT media and some network file systems): a file changed within this
// long before it was looked at may change again without a new time stamp.
// Stamps with parts of a second come from a file system that keeps them;
// its clock ticks at least every 10 ms, so a tenth of a second covers it.
constexpr int64_t racy_window_ns = 2'000'000'000;
constexpr int64_t fine_racy_window_ns = 100'000'000;

int64_t nanoseconds(const timespec& t) {
    return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

}  // namespace

bool changed_long_ago(const timespec& when, bool fine) {
    timespec now = host_clock_now();
    return nanoseconds(now) - nanoseconds(when) >= (fine ? fine_racy_window_ns : racy_window_ns);
}

}  // namespace host::dos

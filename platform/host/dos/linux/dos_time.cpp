// Packing host times the DOS way.
#include "platform/host/dos/linux/dos_time.h"

#include "platform/host/dos/linux/host_calls.h"

namespace host::dos {

namespace {
constexpr int first_year = 1980;
constexpr int last_year = 2107;
}  // namespace

timespec host_clock_now() {
    timespec now{};
    if (sys.clock_gettime(CLOCK_REALTIME, &now) != 0) now = timespec{};
    return now;
}

tm local_time_of(time_t when) {
    tm local{};
    localtime_r(&when, &local);
    return local;
}

void pack_dos_time(time_t when, uint16_t& time, uint16_t& date) {
    tm local;
    int year = when < 0 ? first_year - 1 : last_year + 1;  // beyond what localtime can give
    if (localtime_r(&when, &local) != nullptr) year = local.tm_year + 1900;
    if (year < first_year) {
        date = (0 << 9) | (1 << 5) | 1;
        time = 0;
        return;
    }
    if (year > last_year) {
        date = static_cast<uint16_t>((last_year - first_year) << 9 | 12 << 5 | 31);
        time = static_cast<uint16_t>(23 << 11 | 59 << 5 | 29);
        return;
    }
    date = static_cast<uint16_t>((year - first_year) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
    time = static_cast<uint16_t>(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
}

time_t unpack_dos_time(uint16_t time, uint16_t date) {
    tm local{};
    local.tm_year = (date >> 9) + first_year - 1900;
    local.tm_mon = ((date >> 5) & 0x0F) - 1;
    local.tm_mday = date & 0x1F;
    local.tm_hour = time >> 11;
    local.tm_min = (time >> 5) & 0x3F;
    local.tm_sec = (time & 0x1F) * 2;
    local.tm_isdst = -1;
    return mktime(&local);
}

}  // namespace host::dos

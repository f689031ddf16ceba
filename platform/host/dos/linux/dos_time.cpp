// Packing host times the DOS way.
//
// The zone is read once a run (read_time_zone): the C library's mktime
// looks at the zone file again on every call when TZ is unset, a system
// call for every file a copy stamps. The conversion from local time is our
// own, over localtime_r, which keeps the rules it has read.
#include "platform/host/dos/linux/dos_time.h"

#include <atomic>

#include "platform/host/dos/linux/host_calls.h"

namespace host::dos {

namespace {
constexpr int first_year = 1980;
constexpr int last_year = 2107;
constexpr time_t day_seconds = 86400;

// Days from 1970-01-01 to the first of the month (month 1 to 12) in the
// proleptic Gregorian calendar.
int64_t days_from_civil(int64_t year, int month) {
    year -= month <= 2;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t of_era = year - era * 400;
    const int64_t of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5;
    const int64_t of_era_days = of_era * 365 + of_era / 4 - of_era / 100 + of_year;
    return era * 146097 + of_era_days - 719468;
}

// The zone's offset from UTC in force at when, in seconds east.
time_t offset_at(time_t when) {
    tm local{};
    if (localtime_r(&when, &local) == nullptr) return 0;
    return local.tm_gmtoff;
}

bool offset_holds(time_t when, time_t offset) {
    return offset_at(when) == offset;
}

void pack_dos_time_anew(time_t when, uint16_t& time, uint16_t& date) {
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

// The files of a directory mostly share their time (made or unpacked
// together), and localtime_r takes the C library's zone lock and searches
// the zone's rules at every call: a search through a directory keeps the
// last time it packed. A new reading of the zone makes every kept packing
// stale.
std::atomic<unsigned> zone_readings{0};

struct packed_time {
    unsigned zone_reading = 0;  // 0: nothing kept
    time_t when = 0;
    uint16_t time = 0, date = 0;
};
thread_local packed_time last_packed;

}  // namespace

void read_time_zone() {
    tzset();
    zone_readings.fetch_add(1, std::memory_order_release);
}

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
    const unsigned reading = zone_readings.load(std::memory_order_acquire) + 1;
    if (last_packed.zone_reading != reading || last_packed.when != when) {
        pack_dos_time_anew(when, last_packed.time, last_packed.date);
        last_packed.zone_reading = reading;
        last_packed.when = when;
    }
    time = last_packed.time;
    date = last_packed.date;
}

namespace {

time_t local_to_host_time_anew(time_t wall) {
    // A zone changes its offset at most once within two days: the offsets
    // a day before and a day after are the two that can hold at wall.
    const time_t before = offset_at(wall - day_seconds);
    const time_t after = offset_at(wall + day_seconds);
    const bool as_before = offset_holds(wall - before, before);
    const bool as_after = offset_holds(wall - after, after);
    // A wall time shown twice (the clock set back) is its first showing; one
    // the clock jumped over counts by the offset before the jump, as if the
    // clock had not been put forward yet.
    if (as_before && as_after) return wall - before < wall - after ? wall - before : wall - after;
    if (as_after) return wall - after;
    return wall - before;
}

// The files of a copy take a few stamps again and again, and a conversion
// asks the zone four times: the last one is kept, as the last packing is.
struct unpacked_time {
    unsigned zone_reading = 0;  // 0: nothing kept
    time_t wall = 0;
    time_t when = 0;
};
thread_local unpacked_time last_unpacked;

}  // namespace

time_t local_to_host_time(time_t wall) {
    const unsigned reading = zone_readings.load(std::memory_order_acquire) + 1;
    if (last_unpacked.zone_reading != reading || last_unpacked.wall != wall)
        last_unpacked = {.zone_reading = reading, .wall = wall, .when = local_to_host_time_anew(wall)};
    return last_unpacked.when;
}

time_t unpack_dos_time(uint16_t time, uint16_t date) {
    // Months 0 and 13 to 15, day 0 and the like carry over to the next or
    // previous month, day and hour.
    int64_t months = (date >> 9) * int64_t{12} + ((date >> 5) & 0x0F) - 1;
    int64_t year = first_year + (months >= 0 ? months / 12 : -1);
    int month = static_cast<int>(months - (year - first_year) * 12) + 1;
    int64_t days = days_from_civil(year, month) + (date & 0x1F) - 1;
    int64_t seconds = (time >> 11) * int64_t{3600} + ((time >> 5) & 0x3F) * 60 + (time & 0x1F) * 2;
    return local_to_host_time(static_cast<time_t>(days * day_seconds + seconds));
}

}  // namespace host::dos

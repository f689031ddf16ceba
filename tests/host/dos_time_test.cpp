// DOS's packed dates and times against the local zone: the changes of
// offset, where a wall time is skipped or shown twice, and a zone that
// changes between two runs. The zones are POSIX rules, so no zone file of
// the machine plays a part.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "dos_fixture.h"
#include "platform/host/dos/linux/dos_time.h"

namespace {

using namespace dos_test;

constexpr const char* central_europe = "CET-1CEST,M3.5.0,M10.5.0/3";
constexpr const char* eastern_america = "EST5EDT,M3.2.0,M11.1.0";
constexpr const char* eastern_australia = "AEST-10AEDT,M10.1.0,M4.1.0/3";

// The zone of a test, the one before put back at its end.
class zone_in_force {
public:
    explicit zone_in_force(const char* zone) {
        const char* before = std::getenv("TZ");
        if (before != nullptr) saved = before;
        setenv("TZ", zone, 1);
        host::dos::read_time_zone();
    }
    ~zone_in_force() {
        if (saved)
            setenv("TZ", saved->c_str(), 1);
        else
            unsetenv("TZ");
        host::dos::read_time_zone();
    }

private:
    std::optional<std::string> saved;
};

uint16_t dos_date(int year, int month, int day) {
    return static_cast<uint16_t>((year - 1980) << 9 | month << 5 | day);
}
uint16_t dos_time(int hour, int minute, int second) {
    return static_cast<uint16_t>(hour << 11 | minute << 5 | second / 2);
}

time_t utc(int year, int month, int day, int hour, int minute, int second) {
    tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return timegm(&t);
}

struct wall_case {
    const char* zone;
    int year, month, day, hour, minute;
    // The moment in UTC.
    int utc_month, utc_day, utc_hour, utc_minute;
    const char* what;
};

TEST(dos_time, local_times_around_the_changes_of_offset) {
    const wall_case cases[] = {
        {central_europe, 2024, 1, 15, 12, 0, 1, 15, 11, 0, "winter"},
        {central_europe, 2024, 7, 1, 12, 0, 7, 1, 10, 0, "summer"},
        {central_europe, 2024, 3, 31, 1, 58, 3, 31, 0, 58, "just before the clock goes forward"},
        {central_europe, 2024, 3, 31, 3, 0, 3, 31, 1, 0, "just after it went forward"},
        {central_europe, 2024, 3, 31, 2, 30, 3, 31, 1, 30, "skipped: an hour on, by the winter offset"},
        {central_europe, 2024, 10, 27, 1, 58, 10, 26, 23, 58, "before the hour shown twice"},
        {central_europe, 2024, 10, 27, 2, 30, 10, 27, 0, 30, "shown twice: the first showing"},
        {central_europe, 2024, 10, 27, 3, 0, 10, 27, 2, 0, "after the hour shown twice"},
        {eastern_america, 2024, 3, 10, 2, 30, 3, 10, 7, 30, "skipped, west of Greenwich"},
        {eastern_america, 2024, 11, 3, 1, 30, 11, 3, 5, 30, "shown twice, west of Greenwich"},
        {eastern_australia, 2024, 4, 7, 2, 30, 4, 6, 15, 30, "shown twice in the southern autumn"},
        {eastern_australia, 2024, 10, 6, 2, 30, 10, 5, 16, 30, "skipped in the southern spring"},
    };
    for (const wall_case& c : cases) {
        zone_in_force zone(c.zone);
        int utc_year = c.utc_month > c.month ? c.year - 1 : c.year;
        EXPECT_EQ(host::dos::unpack_dos_time(dos_time(c.hour, c.minute, 0), dos_date(c.year, c.month, c.day)),
                  utc(utc_year, c.utc_month, c.utc_day, c.utc_hour, c.utc_minute, 0))
            << c.zone << ": " << c.what;
    }
}

TEST(dos_time, every_wall_time_of_the_days_of_change_packs_back_to_itself) {
    struct day_case {
        const char* zone;
        int year, month, day;
    };
    const day_case days[] = {{central_europe, 2024, 3, 31},
                             {central_europe, 2024, 10, 27},
                             {eastern_america, 2024, 11, 3},
                             {eastern_australia, 2024, 4, 7}};
    for (const day_case& d : days) {
        zone_in_force zone(d.zone);
        for (int minute = 0; minute < 24 * 60; ++minute) {
            uint16_t time = dos_time(minute / 60, minute % 60, 58);
            uint16_t date = dos_date(d.year, d.month, d.day);
            time_t when = host::dos::unpack_dos_time(time, date);
            uint16_t packed_time = 0, packed_date = 0;
            host::dos::pack_dos_time(when, packed_time, packed_date);
            tm local{};
            localtime_r(&when, &local);
            // Only the skipped hour shows as another wall time: an hour on.
            bool skipped = local.tm_hour != minute / 60;
            if (skipped) {
                EXPECT_EQ(local.tm_hour, minute / 60 + 1) << d.zone << " minute " << minute;
                continue;
            }
            EXPECT_EQ(packed_time, time) << d.zone << " minute " << minute;
            EXPECT_EQ(packed_date, date) << d.zone << " minute " << minute;
        }
    }
}

TEST(dos_time, fields_out_of_range_carry_over) {
    zone_in_force zone("UTC0");
    struct carry_case {
        uint16_t time, date;
        time_t expected;
    };
    const carry_case cases[] = {
        {dos_time(0, 0, 0), dos_date(2024, 3, 0), utc(2024, 2, 29, 0, 0, 0)},
        {dos_time(0, 0, 0), static_cast<uint16_t>((2024 - 1980) << 9 | 13 << 5 | 1),
         utc(2025, 1, 1, 0, 0, 0)},
        {dos_time(0, 0, 0), static_cast<uint16_t>((2024 - 1980) << 9 | 0 << 5 | 1),
         utc(2023, 12, 1, 0, 0, 0)},
        {static_cast<uint16_t>(24 << 11), dos_date(2024, 12, 31), utc(2025, 1, 1, 0, 0, 0)},
        {static_cast<uint16_t>(1 << 11 | 60 << 5 | 30), dos_date(1980, 1, 1), utc(1980, 1, 1, 2, 1, 0)},
    };
    for (const carry_case& c : cases)
        EXPECT_EQ(host::dos::unpack_dos_time(c.time, c.date), c.expected) << c.time << " " << c.date;
}

class dos_time_runs : public sandbox {
protected:
    // A file of the sandbox's drive C:, last written at the host time given.
    fs::path stamped_file(time_t at) {
        fs::path file = dir("c") / "stamp.txt";
        write_host_file(file, "x");
        stamp(file, at);
        return file;
    }
    static void stamp(const fs::path& file, time_t at) {
        timespec times[2] = {{at, 0}, {at, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    }
};

// The zone is the one in force when a run starts: a run after a change of
// zone shows and sets file times in the new one.
TEST_F(dos_time_runs, a_zone_changed_between_runs_is_the_next_runs_zone) {
    zone_in_force zone("UTC0");
    const time_t noon = utc(2024, 6, 1, 12, 0, 0);
    fs::path file = stamped_file(noon);

    struct run_case {
        const char* zone;
        int hour;  // noon UTC on the local clock
    };
    for (const run_case& r : {run_case{"UTC0", 12}, run_case{"JST-9", 21}, run_case{eastern_america, 8}}) {
        setenv("TZ", r.zone, 1);
        start("C=c");
        dos_result h = dos_open("C:\\STAMP.TXT", 2);
        ASSERT_FALSE(h.carry) << r.zone;
        uint16_t time = 0, date = 0;
        ASSERT_FALSE(dos_get_file_time(h.ax, time, date).carry);
        EXPECT_EQ(time, dos_time(r.hour, 0, 0)) << r.zone;
        EXPECT_EQ(date, dos_date(2024, 6, 1)) << r.zone;
        // Set back to 06:00 local: the host time moves by the run's offset.
        ASSERT_FALSE(dos_set_file_time(h.ax, dos_time(6, 0, 0), date).carry);
        ASSERT_FALSE(dos_close(h.ax).carry);
        struct stat st;
        ASSERT_EQ(stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mtim.tv_sec, noon - (r.hour - 6) * 3600) << r.zone;
        stamp(file, noon);
    }
}

// A handle's date and time: the file's as the open found it, the one set
// through the handle, and after a write through it the write's.
TEST_F(dos_time_runs, a_handle_gives_the_time_it_knows_until_it_writes) {
    zone_in_force zone("UTC0");
    const time_t long_ago = utc(2001, 2, 3, 4, 5, 6);
    fs::path file = stamped_file(long_ago);
    start("C=c");
    dos_result h = dos_open("C:\\STAMP.TXT", 2);
    ASSERT_FALSE(h.carry);
    uint16_t time = 0, date = 0;
    ASSERT_FALSE(dos_get_file_time(h.ax, time, date).carry);
    EXPECT_EQ(time, dos_time(4, 5, 6));
    EXPECT_EQ(date, dos_date(2001, 2, 3));

    ASSERT_FALSE(dos_set_file_time(h.ax, dos_time(7, 8, 10), dos_date(2002, 3, 4)).carry);
    ASSERT_FALSE(dos_get_file_time(h.ax, time, date).carry);
    EXPECT_EQ(time, dos_time(7, 8, 10));
    EXPECT_EQ(date, dos_date(2002, 3, 4));

    ASSERT_EQ(dos_write(h.ax, "more", 4).ax, 4);
    ASSERT_FALSE(dos_get_file_time(h.ax, time, date).carry);
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    uint16_t written_time = 0, written_date = 0;
    host::dos::pack_dos_time(st.st_mtim.tv_sec, written_time, written_date);
    EXPECT_NE(date, dos_date(2002, 3, 4));
    EXPECT_EQ(time, written_time);
    EXPECT_EQ(date, written_date);
    ASSERT_FALSE(dos_close(h.ax).carry);
}

}  // namespace

// The machine services: date and time (2Ah, 2Ch), version (30h), break
// checking (3300h, 3301h), the DBCS lead-byte table (6300h) and the list of
// lists (52h).
#include <ctime>

#include "platform/dos.h"
#include "platform/host/dos/linux/dos_time.h"
#include "platform/host/dos/naming/code_page.h"
#include "platform/host/dos/services/console.h"
#include "platform/host/dos/services/drive_map.h"
#include "platform/host/host_dos.h"

namespace {

constexpr uint16_t dos_version = 0x0005;  // AL 5, AH 0: DOS 5.0

bool clock_fixed = false;
host::dos_clock fixed_clock{};
uint8_t break_state = 0;

constexpr uint8_t dbcs_table[] = {0x81, 0x9F, 0xE0, 0xFC, 0x00, 0x00};
constexpr uint8_t no_dbcs_table[] = {0x00, 0x00};

// The list of lists: the block-device count stands at 20h (DOS 3.1 and
// later) and at 10h (DOS 2.x and 3.0); 21h is LASTDRIVE.
uint8_t list_of_lists[0x40];

host::dos_clock now() {
    if (clock_fixed) return fixed_clock;
    timespec ts = host::dos::host_clock_now();
    tm local = host::dos::local_time_of(ts.tv_sec);
    return {static_cast<uint16_t>(local.tm_year + 1900),  static_cast<uint8_t>(local.tm_mon + 1),
            static_cast<uint8_t>(local.tm_mday),          static_cast<uint8_t>(local.tm_hour),
            static_cast<uint8_t>(local.tm_min),           static_cast<uint8_t>(local.tm_sec),
            static_cast<uint8_t>(ts.tv_nsec / 10'000'000)};
}

// 0 = Sunday, by Sakamoto's rule.
uint8_t weekday_of(int year, int month, int day) {
    static const int offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (month < 3) year -= 1;
    return static_cast<uint8_t>(
        (year + year / 4 - year / 100 + year / 400 + offsets[(month + 11) % 12] + day) % 7);
}

}  // namespace

void host::dos_set_fixed_clock(const dos_clock& clock) {
    fixed_clock = clock;
    clock_fixed = true;
}

void host::dos_use_real_clock() {
    clock_fixed = false;
}

void dos_get_date(uint16_t& year, uint8_t& month, uint8_t& day, uint8_t& weekday) {
    host::dos::hooks().host_call();
    host::dos_clock c = now();
    year = c.year;
    month = c.month;
    day = c.day;
    weekday = weekday_of(c.year, c.month, c.day);
}

void dos_get_time(uint8_t& hour, uint8_t& minute, uint8_t& second, uint8_t& hundredths) {
    host::dos::hooks().host_call();
    host::dos_clock c = now();
    hour = c.hour;
    minute = c.minute;
    second = c.second;
    hundredths = c.hundredths;
}

uint16_t dos_get_version() {
    return dos_version;
}

uint8_t dos_get_break_state() {
    return break_state;
}
void dos_set_break_state(uint8_t state) {
    break_state = state ? 1 : 0;
}

const uint8_t* dos_get_dbcs_table() {
    return host::dos::double_byte_machine() ? dbcs_table : no_dbcs_table;
}

const uint8_t* dos_get_list_of_lists() {
    uint8_t count = static_cast<uint8_t>(host::dos::drive_count);
    list_of_lists[0x10] = count;
    list_of_lists[0x20] = count;
    list_of_lists[0x21] = count > 5 ? count : 5;
    return list_of_lists;
}

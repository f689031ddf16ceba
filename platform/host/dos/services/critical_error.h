// Outcomes of host work as DOS sees them, and the critical errors that go
// through the interrupt 24h handler installed at that moment.
#pragma once

#include <cstdint>

#include "platform/dos.h"

namespace host::dos {

// What one try of a service came to: success with a value, a DOS error, or
// a device error that must go to the critical-error handler.
struct outcome {
    uint16_t error = 0;  // DOS error code; 0 for success
    int critical = -1;   // critical-error code (DI), -1 for none
    bool write = false;  // the device error happened while writing
    uint8_t drive = 0;   // 0 = A
    uint32_t value = 0;  // the service's result on success
};

inline outcome success(uint32_t value = 0) {
    return {0, -1, false, 0, value};
}
inline outcome failure(uint16_t error) {
    return {error, -1, false, 0, 0};
}
inline outcome device_error(uint8_t drive, uint8_t code, bool write) {
    return {0, code, write, drive, 0};
}

enum class answer : uint8_t { ignore = 0, retry = 1, abort = 2, fail = 3 };

// Calls the handler of vector 24h as DOS does (AH: bit 0 write, the area,
// bits 3-5 fail, retry and ignore allowed; AL the drive; DI the code) and
// gives its answer; ignore where it is not allowed comes back as fail, as in
// DOS 3.1 and later. Abort ends the process.
answer raise_critical_error(uint8_t drive, uint8_t code, bool write, bool ignore_allowed);

// A handler that always retries must not hang the program.
constexpr int retry_limit = 100;

// The DOS error a service returns when the handler answers fail.
inline uint16_t failed_error(int code) {
    return static_cast<uint16_t>(code + 0x13);
}

// Runs attempt until it needs no handler: repeated on retry, failed on
// fail (and on ignore, which no service but a transfer may take).
template <class Attempt>
outcome guarded(Attempt&& attempt) {
    for (int retries = 0;; ++retries) {
        outcome o = attempt();
        if (o.critical < 0) return o;
        answer a = raise_critical_error(o.drive, static_cast<uint8_t>(o.critical), o.write, false);
        if (a == answer::retry && retries < retry_limit) continue;
        return failure(failed_error(o.critical));
    }
}

inline dos_result to_result(const outcome& o) {
    if (o.error != 0) return {o.error, true};
    return {static_cast<uint16_t>(o.value), false};
}

// Every vector back to DOS's own (24h answers fail).
void reset_vectors();

}  // namespace host::dos

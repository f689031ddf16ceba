// The one error word every command reports through, its 25 messages, the
// critical-error guard around DOS services and the Escape poll. Owns
// error_code (every command sets it; show_error and the main loop put it
// back) and, privately, the pending critical code and the kept vector.
#pragma once

#include <cstdint>

#include "platform/dos.h"

// "Nothing happened": the error word's rest value and the pending
// critical code's when the handler was not called.
constexpr int16_t no_error = 255;

// 255 no error; 0 to 12 DOS's critical-error codes; 13 to 24 the program's.
extern int16_t error_code;

constexpr int error_message_count = 25;
constexpr int error_message_size = 20;
extern const char error_messages[error_message_count][error_message_size];

namespace error {
constexpr int16_t write_protected = 0;
constexpr int16_t drive_not_ready = 2;
constexpr int16_t write_error = 10;
constexpr int16_t read_error = 11;
constexpr int16_t something = 12;
constexpr int16_t drive_or_name = 13;
constexpr int16_t abnormal_attribute = 14;
constexpr int16_t disk_full = 15;
constexpr int16_t user_break = 16;
constexpr int16_t insufficient_memory = 17;
constexpr int16_t open_or_write = 18;
constexpr int16_t split_file = 19;
constexpr int16_t verify_failure = 20;
constexpr int16_t no_media = 21;
constexpr int16_t clear_mark_file = 22;
constexpr int16_t first_mark_file = 23;
constexpr int16_t non_empty_directory = 24;
}  // namespace error

// The text for a code; a code outside the table (DOS versions newer than
// the program knows can report more critical codes) gets the text of
// general failure.
const char* error_message(int code);

// The interrupt 24h entry: records DI as the pending code and answers
// ignore. Touches nothing else.
void critical_error_handler(interrupt_frame& frame);

// The guard around DOS work whose device errors the program reports itself:
//     dos_vector previous = critical_guard_begin();
//     ... DOS services ...
//     uint16_t critical = critical_guard_end(previous);
// begin points vector 24h at critical_error_handler, drops a stale pending
// code and gives the vector that was there; end takes the pending code
// (no_error when none), puts that vector back and gives the code. Guards
// nest: an inner one leaves the outer one's handler in place.
dos_vector critical_guard_begin();
uint16_t critical_guard_end(dos_vector previous);

// Inside a guard, a step's own look at what it met (the transfer engines
// test each service): the pending code's low byte (no_error when none),
// cleared by the look.
uint16_t take_critical_code();
// True when a code was pending; clears it.
bool critical_error_pending();
// One look at the keyboard: Escape sets error_code to "User Break"; any
// other waiting key is used up.
void poll_user_break();

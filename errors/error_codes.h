// The one error word every command reports through, its 25 messages, the
// critical-error guard around DOS services and the Escape poll.
#pragma once

#include <cstdint>

constexpr int16_t no_error = 255;

// 255 no error; 0 to 12 DOS's critical-error codes; 13 to 24 the program's.
extern int16_t error_code;
extern const char error_messages[25][20];

namespace error {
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
constexpr int16_t write_error = 10;
constexpr int16_t read_error = 11;
}  // namespace error

// The text for a code.
const char* error_message(int code);

void install_critical_handler();
void restore_critical_handler();
uint16_t take_critical_code();
void collect_critical_error();
bool critical_error_pending();
void poll_user_break();

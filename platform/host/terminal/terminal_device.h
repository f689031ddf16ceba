// The terminal device behind standard input and output: its modes, its size,
// reading and writing, and the signals that concern it. Whatever ends the
// process, the terminal gets the user's modes back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace host::terminal::device {

// What takes the terminal for the program (the alternate screen and the
// keyboard modes) and gives it back. The kitty keyboard flags: disambiguate,
// event types, all keys as escape codes (so that modifier keys alone are
// reported), and the text of each key. Pastes come bracketed, so that a
// pasted text is never taken for typed commands.
constexpr std::string_view take_screen = "\x1b[?1049h\x1b[>27u\x1b[?1004h\x1b[?2004h\x1b[?7l";
constexpr std::string_view ask_keyboard = "\x1b[?u\x1b[c";
constexpr std::string_view give_back_screen =
    "\x1b[?2026l\x1b[<u\x1b[?1004l\x1b[?2004l\x1b[?7h\x1b[0m\x1b[0 q\x1b[?25h\x1b[?1049l";

// What a program run meanwhile may have left on and TORV never sets: mouse
// reports of every kind, whose bytes would otherwise arrive as keys.
constexpr std::string_view after_program = "\x1b[?1000l\x1b[?1002l\x1b[?1003l\x1b[?1006l\x1b[?1015l";

// Checks that standard input and output are a terminal of a type that can
// show the program (TERM set, and not "dumb"), keeps its modes, puts it in
// raw mode and installs the signal handlers.
bool open(std::string& error);
void raw_mode();
void user_mode();
// Whether a fatal signal must give the screen back.
void note_screen_taken(bool taken);

// The terminal's size now; false when it cannot be told.
bool size(uint16_t& columns, uint16_t& rows);

enum class input { bytes, none, hang_up };
// Appends what can be read without waiting.
input read_available(std::string& bytes);
// Waits until input arrives, a signal of the terminal's comes (resize,
// continue) or timeout_ms pass.
void wait_for_input(int timeout_ms);
void write_all(std::string_view bytes);

// Signals noted since the last look: the terminal was resized; the process
// was stopped and continued (the terminal's modes and screen may have been
// changed meanwhile).
bool take_resized();
bool take_continued();
// The process was stopped by a stop from the terminal (SIGTSTP) while it had
// the screen, which it gave back first: the screen is to be taken again. A
// stop it could not see (SIGSTOP) left the screen and the keyboard modes as
// they were.
bool take_screen_given_back_by_stop();

// Ends the process as a hang-up of its terminal would.
[[noreturn]] void hang_up();

uint64_t now_ms();
// The same clock as the kernel's tick last set it (a few milliseconds
// behind at most): a quarter of now_ms's cost, for intervals many ticks
// long that are looked at on every host call.
uint64_t coarse_now_ms();
// Until the wall clock's next whole second, as the program's clock shows it.
int milliseconds_to_next_second();
void sleep_microseconds(uint32_t microseconds);

}  // namespace host::terminal::device

// Control of the host's DOS from the outside: start-up from the environment,
// the test machine's settings, and the hooks through which the console
// services reach the screen and keyboard of the PC side.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace host {

// Builds the drive map from a TORV_DRIVES text (nullptr: the environment
// variable, or C: as the host root when it is unset), chooses the code page
// (TORV_CODEPAGE, else the locale), and takes the start drive and directory
// from the host's current directory. On a bad map returns false with a
// message for the user.
bool dos_start(const char* drive_map, std::string& error);

// Starts the threads with which the host describes many entries of a
// directory side by side, so that they are awake by the time the first
// listing is read; without it they start at the first search of a big
// listing.
void dos_start_describers();

// After dos_start: makes the host directory the process started in DOS's
// current directory, for a program that must work on the files beside it.
// When the start drive's directory is another one (the start directory
// lies outside every mapped drive, or deeper than DOS can name), a drive of
// its own, the first letter free, gets it as its root and becomes the
// current drive. False with a message when no letter is free.
bool dos_enter_start_directory(std::string& error);

// The command tail that dos_get_command_tail gives: the arguments, each
// after one blank, as DOS builds it.
void dos_set_command_line(int argc, char** argv);

// Bytes in the pool that 48h allocates from (about 550 KiB by default).
void dos_set_memory_limit(std::size_t bytes);

// Whether the long-name services (71xxh) answer; they do unless a test
// plays a DOS without them. A drive may also be mapped without them.
void dos_set_long_names(bool available);

// The clock of 2Ah and 2Ch: real local time by default; the test machine
// fixes it.
struct dos_clock {
    uint16_t year;
    uint8_t month, day, hour, minute, second, hundredths;
};
void dos_set_fixed_clock(const dos_clock& clock);
void dos_use_real_clock();

// The exit code of a process that a critical-error handler ended by
// answering abort.
constexpr uint8_t critical_abort_exit_code = 4;

// How the console services (06h, 08h, 0Ch) and the command interpreter meet
// the PC side. Without a PC side, output goes to standard output and input
// comes from standard input.
struct console_hooks {
    void (*output)(uint8_t character);
    uint8_t (*read_char)();  // waits
    bool (*poll_char)(uint8_t& character);
    void (*flush_input)();
    void (*suspend)();  // before an external program: the terminal to the user
    void (*resume)();   // after it: the terminal back to the program
    // The process is about to end with exit_code (4Ch). The test machine's
    // hook does not return.
    void (*terminate)(uint8_t exit_code);
    // Called by every service that does disk or file work, so that the PC
    // side can tell a program waiting for a key from one polling the
    // keyboard between two files.
    void (*activity)();
    // Called by the services a working program calls that do no disk work
    // (the clock), so that the PC side can show the screen as it changes.
    void (*host_call)();
};
void dos_set_console_hooks(const console_hooks& hooks);

}  // namespace host

// What the copy scenarios share: files with known stamps, the copy keys
// with their prompts, and the notes the program leaves on the message row
// while it works (read in the middle of the command, where it never waits).
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "panel_scenario.h"
#include "screen/keyboard.h"

namespace copy_scenario {

using namespace panel_scenario;
namespace fs = std::filesystem;

using key::down;
using key::enter;
using key::esc;
using key::shift_f6;
using key::shift_f7;
using key::up;
constexpr int message_row = 23;  // on 80 x 25

// A modification time on an even second, as DOS keeps it.
inline void set_mtime(const std::string& path, std::time_t when) {
    timespec times[2] = {{when, 0}, {when, 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}
inline std::time_t mtime_of(const std::string& path) {
    struct stat st = {};
    stat(path.c_str(), &st);
    return st.st_mtim.tv_sec;
}
// 2024-03-01 12:00:00 local time, and later or earlier by whole hours.
inline std::time_t stamp(int hours = 0) {
    std::tm t = {};
    t.tm_year = 124;
    t.tm_mon = 2;
    t.tm_mday = 1;
    t.tm_hour = 12;
    t.tm_isdst = -1;
    return std::mktime(&t) + hours * 3600;
}

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    while (!text.empty() && text.front() == ' ')
        text.erase(text.begin());
    return text;
}

// The whole screen, for the message of a failed check.
inline std::string screen_dump() {
    std::string all = "\n";
    for (int row = 0; row < machine::rows(); ++row)
        all += machine::row_text(row) + "\n";
    return all;
}

// Every text the message row held while the program worked, each change
// once, in order.
inline std::vector<std::string> notes;
inline void note_message_row() {
    std::string text = trimmed(machine::row_text(message_row));
    if (!text.empty() && (notes.empty() || notes.back() != text)) notes.push_back(text);
}
inline void watch_notes() {
    notes.clear();
    machine::watch_program(note_message_row);
}
inline bool noted(const std::string& text) {
    for (const std::string& n : notes)
        if (n == text) return true;
    return false;
}

// Starts the copy key and answers its destination prompt; the confirmation
// then waits.
// Text typed in pieces that the 15 words of the BIOS key buffer hold.
inline void type_slowly(const std::string& text) {
    for (std::size_t at = 0; at < text.size(); at += 10) {
        machine::type_text(text.substr(at, 10));
        machine::wait_idle();
    }
}
inline void type_destination(const std::string& destination, uint16_t key = 'c', uint8_t shift_flags = 0) {
    press_and_wait(key, shift_flags);
    type_slowly(destination);
    press_and_wait(enter);
}
// The whole question: destination typed, Enter to the confirmation.
inline void copy_to(const std::string& destination, uint16_t key = 'c', uint8_t shift_flags = 0) {
    type_destination(destination, key, shift_flags);
    press_and_wait(enter);
}

// An error popup is up with this text; a key closes it.
inline bool error_shown_then_closed(const std::string& text) {
    bool shown = screen_shows(text) && screen_shows("Hit any Key !");
    press_and_wait(' ');
    return shown;
}

// The bar onto an entry, up or down.
inline void bar_onto(const std::string& name) {
    int index = index_of(name);
    for (int guard = 0; cursor_index < index && guard < 1100; ++guard)
        press_and_wait(down);
    for (int guard = 0; cursor_index > index && guard < 1100; ++guard)
        press_and_wait(up);
}
inline void mark(const std::string& name) {
    bar_onto(name);
    press_and_wait('\t');
}

}  // namespace copy_scenario

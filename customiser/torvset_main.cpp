/*
 * Carries the settings of TORV.CNF into TORV.EXE in one straight pass that stops at the first
 * failure, each stop giving a message and an exit code. Both files are probed and the program file
 * is checked before anything is written. The program file's stamp and the complete settings are
 * then held in locals, so the write comes only once nothing more has to be read. Putting the stamp
 * back is the last step, because writing changes it.
 */
#include "customiser/torvset_main.h"

#include <cstdio>

#include "customiser/cnf_reader.h"
#include "customiser/console_text.h"
#include "customiser/exe_patch.h"
#include "customiser/program_file_header.h"
#include "platform/dos.h"
#include "platform/dos_stream.h"

namespace {

constexpr const char* cnf_name = "TORV.CNF";
constexpr const char* exe_name = "TORV.EXE";
// An attribute mask with all eight bits set, so a hidden or system TORV.EXE is found too.
constexpr uint16_t find_every_entry = 0xFF;

namespace exit_code {
constexpr uint8_t success = 0;
constexpr uint8_t cnf_not_found = 2;
constexpr uint8_t usage = 3;
constexpr uint8_t exe_not_found = 5;
constexpr uint8_t not_torv_exe = 6;
constexpr uint8_t cnf_incomplete = 7;
constexpr uint8_t cnf_unreadable = 8;
constexpr uint8_t exe_read_only = 9;
constexpr uint8_t write_failed = 10;
constexpr uint8_t time_not_kept = 11;
}  // namespace exit_code

constexpr const char* abort_text = "\r\nAbort installing TORV.EXE.\r\n";

// The code is handed back so that a caller can report and return in one statement. Pass aborted as
// false once the patch is in the file, since the abort text would then be untrue.
uint8_t fail(uint8_t code, const char* reason, bool aborted = true) {
    put_console_text(reason);
    if (aborted) put_console_text(abort_text);
    return code;
}

// This message has a form of its own.
uint8_t exe_not_found() {
    put_console_text("TORV.EXE is not found in current drive.\r\nAbort intalling TORV.EXE\r\n");
    return exit_code::exe_not_found;
}

bool can_open(const char* path, const char* mode) {
    std::FILE* file = dos_stream_open(path, mode);
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
}

// DOS builds the tail as blanks and arguments; blanks alone are none.
bool has_argument() {
    const uint8_t* tail = dos_get_command_tail();
    // The tail's first byte counts the characters after it. The cap at 127 keeps the index inside
    // the 128 bytes DOS sets aside for count and text. A count of 3 with two blanks and an X gives
    // true at i = 3.
    int length = tail[0] < 127 ? tail[0] : 127;
    for (int i = 1; i <= length && tail[i] != '\r'; ++i) {
        if (tail[i] != ' ' && tail[i] != '\t') return true;
    }
    return false;
}

// On failure time and date keep the caller's values.
bool find_file_time(const char* path, uint16_t& time, uint16_t& date) {
    dos_find_record record = {};
    dos_set_dta(&record);
    if (dos_find_first(path, find_every_entry).carry) return false;
    time = record.time;
    date = record.date;
    return true;
}

// Read access (0) is enough, as DOS sets the stamp through the handle. The handle is closed even
// when setting failed, and a failed close counts as failure too.
bool set_file_time(const char* path, uint16_t time, uint16_t date) {
    dos_result opened = dos_open(path, 0);
    if (opened.carry) return false;
    bool set = !dos_set_file_time(opened.ax, time, date).carry;
    bool closed = !dos_close(opened.ax).carry;
    return set && closed;
}

// A failed opening here counts as a read failure and ends in code 8; code 2 comes only from the
// earlier probe.
cnf_status read_cnf_file(cnf_settings& settings) {
    std::FILE* file = dos_stream_open(cnf_name, "r");
    if (file == nullptr) return cnf_status::read_failed;
    cnf_status status = read_cnf(file, settings);
    std::fclose(file);
    return status;
}

}  // namespace

uint8_t torvset_main() {
    // The order of the first three checks decides which message a user sees
    // when several things are wrong.
    if (!can_open(cnf_name, "r")) {
        return fail(exit_code::cnf_not_found, "\r\nTORv.CNF is not found in current directory.\r\n");
    }
    if (has_argument()) return fail(exit_code::usage, "\r\nUsage is TORVSET to Customize TORV.EXE.\r\n");
    if (!can_open(exe_name, "rb")) {
        return exe_not_found();
    }
    if (!carries_settings_block(exe_name)) {
        return fail(exit_code::not_torv_exe,
                    "\r\nTORV.EXE is not a TORV program: its settings block is missing.\r\n");
    }
    if (!is_whole_program_file(exe_name)) {
        return fail(
            exit_code::not_torv_exe,
            "\r\nTORV.EXE is not a whole TORV program: it is cut short, or its header is damaged.\r\n");
    }
    // Must be taken before the patch, which gives the file a new stamp.
    uint16_t time = 0;
    uint16_t date = 0;
    if (!find_file_time(exe_name, time, date)) {
        return exe_not_found();
    }

    cnf_settings settings = {};
    switch (read_cnf_file(settings)) {
        case cnf_status::complete:
            break;
        case cnf_status::ended_early:
            return fail(exit_code::cnf_incomplete,
                        "\r\nTORV.CNF ends before all of its settings are given.\r\n");
        case cnf_status::read_failed:
            return fail(exit_code::cnf_unreadable, "\r\nTORV.CNF cannot be read.\r\n");
    }

    switch (write_settings_patch(exe_name, settings)) {
        case patch_result::written:
            break;
        case patch_result::cannot_open:
            return fail(exit_code::exe_read_only, "\r\nTORV.EXE cannot be opened for writing.\r\n");
        case patch_result::write_failed:
            return fail(exit_code::write_failed,
                        "\r\nWriting TORV.EXE failed: its settings may be changed only in part.\r\n");
    }
    // Runs after the patch has closed the file, or that closing would stamp it anew.
    if (!set_file_time(exe_name, time, date)) {
        return fail(exit_code::time_not_kept,
                    "\r\nTORV.EXE is customized, but its date and time could not be kept.\r\n", false);
    }
    put_console_text("\r\nInstration of TORV.EXE ends successfully\r\n");
    return exit_code::success;
}

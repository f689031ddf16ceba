// TORVTEST.EXE: the host's tables of the pure functions (pattern match,
// TORV.CNF numbers, byte figures and the 64-bit divisions under them), run
// as a DOS program of the DOS build, and the critical-error entry called
// as DOS calls it. Each case that gives another value
// than on the host is written to TABLES.TXT in the current directory; the
// exit code is the number of such cases (0: all as on the host).
#include <cstdint>
#include <cstring>

#include "customiser/cnf_values.h"
#include "panel/file_entries.h"
#include "panel/info_area.h"
#include "platform/dos.h"
#include "platform/dos/dos_start.h"
#include "platform/dos/real_mode.h"
#include "screen/video.h"
#include "settings/settings_block.h"
#include "tests/tables/byte_figure_cases.h"
#include "tests/tables/cnf_number_cases.h"
#include "tests/tables/divide64_cases.h"
#include "tests/tables/wild_match_cases.h"

namespace {

uint16_t report = 0;
int failures = 0;

void write_text(const char* text) {
    (void)dos_write(report, text, static_cast<uint16_t>(std::strlen(text)));
}

void fail(const char* table, const char* what) {
    ++failures;
    write_text(table);
    write_text(": ");
    write_text(what);
    write_text("\r\n");
}

void run_wild_match() {
    for (const wild_match_case& c : wild_match_cases) {
        if (wild_match(c.pattern, c.text) != c.matches) fail("wild_match", c.pattern);
    }
}

void run_cnf_number() {
    for (const cnf_number_case& c : cnf_number_cases) {
        if (cnf_number(c.field, c.bits) != c.value) fail("cnf_number", c.field);
    }
}

// The operands pass through volatile objects, so that the runtime's
// helpers do the divisions, not the compiler.
void run_divide64() {
    char number[] = "case 0";
    for (const divide64_case& c : divide64_cases) {
        ++number[5];
        volatile int64_t dividend = c.dividend, divisor = c.divisor;
        if (dividend / divisor != c.quotient || dividend % divisor != c.remainder) fail("divide64", number);
        if (c.dividend < 0 || c.divisor <= 0) continue;
        volatile uint64_t unsigned_dividend = static_cast<uint64_t>(c.dividend);
        volatile uint64_t unsigned_divisor = static_cast<uint64_t>(c.divisor);
        if (unsigned_dividend / unsigned_divisor != static_cast<uint64_t>(c.quotient) ||
            unsigned_dividend % unsigned_divisor != static_cast<uint64_t>(c.remainder))
            fail("divide64 unsigned", number);
    }
}

// The figure is read back from the text buffer (80 columns).
void run_byte_figure() {
    constexpr int row = 3, column = 10;
    uint16_t columns, rows, status, dbcs;
    query_display(columns, rows, status, dbcs, 0);
    for (const byte_figure_case& c : byte_figure_cases) {
        settings_block.opt_kilo_1024 = c.kilo_1024;
        put_byte_figure(c.value, c.width, column, row, 0x1F);
        for (int i = 0; i < c.width; ++i) {
            auto at = static_cast<uint16_t>(((row * columns) + column + i) * 2);
            if (real_mode::far_byte(0xB800, at) != static_cast<uint8_t>(c.shown[i])) {
                fail("byte_figure", c.shown);
                break;
            }
        }
    }
}

// The critical-error entry as DOS calls it: in the middle of a service,
// with DOS's DS. The handler must see the interrupted registers, get the
// program's data segment, and answer in AL with everything else kept.
uint16_t seen_ax, seen_di;

void answer_fail(interrupt_frame& frame) {
    seen_ax = frame.ax;
    seen_di = frame.di;
    frame.ax = 3;
}

void run_critical_entry() {
    dos_vector previous = dos_get_vector(0x24);
    dos_set_vector(0x24, answer_fail);
    uint32_t ax = 0x1A05, bx = 0x1234, di = 0x000C;
    uint16_t foreign_segment = 0x0040;
    asm volatile("pushw %%ds\n\tmovw %w3, %%ds\n\tpushl %%ebp\n\tint $0x24\n\tpopl %%ebp\n\tpopw %%ds"
                 : "+a"(ax), "+b"(bx), "+D"(di)
                 : "r"(foreign_segment)
                 : "cc", "memory");
    if (seen_ax != 0x1A05 || seen_di != 0x000C) fail("critical_entry", "the handler saw other registers");
    if ((ax & 0xFFFF) != 0x1A03) fail("critical_entry", "the answer is not in AL with AH kept");
    if (bx != 0x1234 || di != 0x000C) fail("critical_entry", "registers were not kept");
    dos_set_vector(0x24, previous);
    if (dos_get_vector(0x24) != previous) fail("critical_entry", "the vector before is not back");
}

}  // namespace

extern "C" [[noreturn]] void dos_program_entry() {
    dos_start();
    dos_result created = dos_create("TABLES.TXT", 0);
    if (created.carry) dos_terminate(255);
    report = created.ax;
    run_wild_match();
    run_cnf_number();
    run_divide64();
    run_byte_figure();
    run_critical_entry();
    (void)dos_close(report);
    dos_terminate(static_cast<uint8_t>(failures < 250 ? failures : 250));
}

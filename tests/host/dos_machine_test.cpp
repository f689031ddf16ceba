// The machine services of the host's DOS: clock, version, DBCS table, the
// command tail, and which services tell the PC side of disk work.
#include <gtest/gtest.h>

#include "dos_fixture.h"

namespace {

using namespace dos_test;

// Counts the calls of the activity hook. It stands outside the test because the hook takes no
// argument through which a counter could be passed.
int activity_count = 0;
void count_activity() {
    ++activity_count;
}

class dos_machine : public sandbox {};

TEST_F(dos_machine, fixed_clock_with_its_weekday) {
    start("C=c");
    // The fields run from the year down to the hundredths. No weekday is given, so the one read
    // back must be worked out from the date, with Sunday as 0.
    host::dos_set_fixed_clock({2026, 12, 20, 10, 30, 5, 42});
    uint16_t year;
    uint8_t month, day, weekday, hour, minute, second, hundredths;
    dos_get_date(year, month, day, weekday);
    dos_get_time(hour, minute, second, hundredths);
    EXPECT_EQ(year, 2026);
    EXPECT_EQ(month, 12);
    EXPECT_EQ(day, 20);
    EXPECT_EQ(weekday, 0);  // a Sunday
    EXPECT_EQ(hour, 10);
    EXPECT_EQ(minute, 30);
    EXPECT_EQ(second, 5);
    EXPECT_EQ(hundredths, 42);
    // A leap day in a century year, which exists because 2000 divides by 400; a calendar without
    // that rule would be a day out here or refuse the date.
    host::dos_set_fixed_clock({2000, 2, 29, 0, 0, 0, 0});
    dos_get_date(year, month, day, weekday);
    EXPECT_EQ(weekday, 2);  // a Tuesday
    // Ends the fixed clock for the tests that follow as well. The real date moves on, so only a
    // lower bound can be checked.
    host::dos_use_real_clock();
    dos_get_date(year, month, day, weekday);
    EXPECT_GE(year, 2024);
}

TEST_F(dos_machine, version_break_state_and_the_dbcs_table) {
    start("C=c");
    // The major version is in the low byte and the minor in the high one, so this is 5.0.
    EXPECT_EQ(dos_get_version(), 0x0005);
    dos_set_break_state(1);
    EXPECT_EQ(dos_get_break_state(), 1);
    dos_set_break_state(0);
    EXPECT_EQ(dos_get_break_state(), 0);
    // The table is a list of lead-byte ranges ended by two zeros; with a single-byte code page it
    // is only the end.
    EXPECT_EQ(dos_get_dbcs_table()[0], 0);
    EXPECT_EQ(dos_get_dbcs_table()[1], 0);

    // The locale alone brings in the double-byte page here. The DOS is started again because the
    // page is chosen at its start.
    setenv("LC_ALL", "ja_JP.UTF-8", 1);
    start("C=c");
    const uint8_t* table = dos_get_dbcs_table();
    // Two ranges, 81h to 9Fh and E0h to FCh, then the two zeros that end the list.
    EXPECT_EQ((std::vector<uint8_t>(table, table + 6)), (std::vector<uint8_t>{0x81, 0x9F, 0xE0, 0xFC, 0, 0}));
    setenv("LC_ALL", "C", 1);
    setenv("TORV_CODEPAGE", "437", 1);
    start("C=c");
    EXPECT_EQ(dos_get_dbcs_table()[0], 0);
    setenv("TORV_CODEPAGE", "850", 1);
    std::string error;
    // Started directly and not through the fixture, since this start is meant to fail and its
    // message must name the number refused.
    EXPECT_FALSE(host::dos_start(map_text("C=c", true).c_str(), error));
    EXPECT_NE(error.find("850"), std::string::npos) << error;
}

TEST_F(dos_machine, the_code_page_number_may_have_blanks_at_either_end_and_nothing_else_around_it) {
    struct page_case {
        const char* value;
        bool accepted;
        bool double_byte;
    };
    // Blanks are spaces and tabs; a newline is not one. Signs, a gap between digits, further
    // digits and a value of blanks alone are refused.
    const page_case cases[] = {
        {" 437", true, false},   {"437 ", true, false},   {"\t437\t", true, false},  {" 932 ", true, true},
        {"4 37", false, false},  {"437x", false, false},  {"+437", false, false},    {"-437", false, false},
        {"437\n", false, false}, {"\n437", false, false}, {"0437000", false, false}, {" ", false, false},
    };
    for (const page_case& c : cases) {
        setenv("TORV_CODEPAGE", c.value, 1);
        std::string error;
        bool started = host::dos_start(map_text("C=c", true).c_str(), error);
        EXPECT_EQ(started, c.accepted) << '"' << c.value << "\": " << error;
        if (started) {
            EXPECT_EQ(dos_get_dbcs_table()[0] != 0, c.double_byte) << c.value;
        }
    }
}

TEST_F(dos_machine, the_command_tail_as_dos_builds_it) {
    char program[] = "TORV.EXE";
    char first[] = "one";
    char second[] = "two words";
    char* argv[] = {program, first, second};
    // The program's name is left out and each argument gets a blank before it, with no quotes: 4
    // characters for " one" and 10 for " two words" give a length byte of 14. The carriage return
    // follows at index 15 and is not counted.
    host::dos_set_command_line(3, argv);
    const uint8_t* tail = dos_get_command_tail();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(tail + 1), tail[0]), " one two words");
    EXPECT_EQ(tail[1 + tail[0]], '\r');
    host::dos_set_command_line(1, argv);
    EXPECT_EQ(dos_get_command_tail()[0], 0);
}

TEST_F(dos_machine, disk_and_file_work_is_noticed_and_nothing_else) {
    start("C=c");
    host::console_hooks hooks{};
    hooks.activity = count_activity;
    host::dos_set_console_hooks(hooks);
    // Set to zero after start, so that work done while starting is not counted.
    activity_count = 0;
    (void)dos_get_version();
    (void)dos_get_break_state();
    (void)dos_get_dbcs_table();
    uint16_t year;
    uint8_t month, day, weekday;
    dos_get_date(year, month, day, weekday);
    EXPECT_EQ(activity_count, 0);
    (void)dos_open("C:\\NONE.TXT", 0);
    (void)find_all("C:\\*.*", 0xFF);
    uint16_t a, b, t;
    (void)dos_get_free_space(0, a, b, t);
    // The open that finds no file, the search and the free-space query together make three; the
    // calls before them left the count at zero.
    EXPECT_EQ(activity_count, 3);
}

}  // namespace

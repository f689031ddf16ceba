// Numbers, DOS dates and times and the clock as they reach the text cells.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/host/host_dos.h"
#include "recording_pc.h"
#include "screen/number_output.h"
#include "screen/video.h"

namespace {

constexpr int row = 3;
constexpr int column = 10;
constexpr uint8_t attribute = 0x1F;

// GoogleTest builds a new fixture, and with it a new pc, for each test before SetUp runs. Tests
// that look for "\0" rely on their cells not having been written since that start.
class number_output : public testing::Test {
protected:
    void SetUp() override {
        uint16_t columns, rows, status, dbcs;
        query_display(columns, rows, status, dbcs, 0);
    }
    // The cells from column on; unwritten cells show as "\0".
    static std::string cells(int length, int at = column) {
        std::string s;
        for (int i = 0; i < length; ++i)
            s.push_back(static_cast<char>(cell_character(at + i, row)));
        return s;
    }
    // Only the field itself is read back, so a write past its last cell would not show here;
    // put_ulong_writes_exactly_width_cells looks at the cell after it.
    std::string ulong_text(uint32_t value, int width) {
        put_ulong(value, width, column, row, attribute);
        return cells(width);
    }
    std::string int_text(int16_t value, int width) {
        put_int(value, width, column, row, attribute);
        return cells(width);
    }
    recording_pc pc;
};

// What a reader expects of a field: the digits with commas when they fit,
// else the plain digits, right-aligned, cut to their last width digits.
std::string expected_field(uint64_t value, int width) {
    std::string digits = std::to_string(value);
    int count = static_cast<int>(digits.size());
    std::string shown;
    // Every fourth cell from the right is a comma, so a field has room for width - width / 4
    // digits in grouped form. Width 9 holds 9 - 2 = 7 digits and shows 1,234,567; width 8 holds
    // only 8 - 2 = 6, so the same number is shown plain.
    if (count <= width - width / 4) {
        for (int i = 0; i < count; ++i) {
            // A comma goes before a digit when the digits left, this one included, are a multiple
            // of three: of 7 digits, before i = 1 (6 left) and i = 4 (3 left). The test on i keeps
            // a comma from the front of numbers such as 123.
            if (i > 0 && (count - i) % 3 == 0) shown.push_back(',');
            shown.push_back(digits[i]);
        }
    } else {
        shown = digits.size() > static_cast<size_t>(width) ? digits.substr(digits.size() - width) : digits;
    }
    // Neither branch makes shown longer than width. The subtraction is unsigned and would wrap to
    // a huge count otherwise.
    return std::string(width - shown.size(), ' ') + shown;
}

TEST_F(number_output, put_ulong_fields) {
    // 1234567890 needs 13 cells with its commas, so in 12 it is plain behind two blanks. The
    // values from 3999999999 up do not fit a signed 32-bit number and must still come out
    // positive.
    struct {
        uint32_t value;
        int width;
        const char* shown;
    } const cases[] = {
        {0, 11, "          0"},
        {1234567, 11, "  1,234,567"},
        {1234567, 9, "1,234,567"},
        {1234567, 8, " 1234567"},
        {1234567, 6, "234567"},
        {1234567890, 13, "1,234,567,890"},
        {1234567890, 12, "  1234567890"},
        {1000, 5, "1,000"},
        {1000, 4, "1000"},
        {999, 3, "999"},
        {3999999999u, 13, "3,999,999,999"},
        {4000000000u, 13, "4,000,000,000"},
        {4294967295u, 13, "4,294,967,295"},
        {4294967295u, 14, " 4,294,967,295"},
        {4123456789u, 10, "4123456789"},
        {4000000001u, 3, "001"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ulong_text(c.value, c.width), c.shown) << c.value << " in " << c.width;
    }
    EXPECT_EQ(cell_attribute(column, row), attribute);
}

TEST_F(number_output, put_ulong_writes_exactly_width_cells) {
    // Width 0 has to be tried first, while the cell is still unwritten.
    put_ulong(7, 0, column, row, attribute);
    EXPECT_EQ(cells(1), std::string(1, '\0'));
    put_ulong(12345, 3, column, row, attribute);
    EXPECT_EQ(cells(4), std::string("345") + '\0');
}

// Every width against numbers of every length, including the leading
// digits 3 and 4 of the largest values.
TEST_F(number_output, the_grouped_form_is_used_exactly_when_it_fits) {
    const uint32_t values[] = {5,           42,          123,         4096,        65535,
                               999999,      1048576,     12345678,    123456789,   2147483648u,
                               3000000000u, 3999999999u, 4000000000u, 4100200300u, 4294967295u};
    // All widths write over the same cells, so a field can start on text left by the one before
    // it: leading blanks have to be written, not just skipped.
    for (int width = 1; width <= 14; ++width) {
        for (uint32_t value : values) {
            ASSERT_EQ(ulong_text(value, width), expected_field(value, width)) << value << " in " << width;
        }
    }
}

TEST_F(number_output, put_int_fields) {
    // The minus sign takes one cell and the digits are laid out in the rest. -1234 in 6 leaves 5
    // cells, enough for 1,234; in 5 it leaves 4, where only the plain digits fit; in 4 it leaves
    // 3, so the first digit is cut but the sign stays. In a wider field the blanks come first and
    // the sign stands next to the digits. The magnitude of -32768 does not fit an int16_t.
    struct {
        int16_t value;
        int width;
        const char* shown;
    } const cases[] = {
        {-5, 2, "-5"},          {-12, 2, "-2"},      {-32768, 7, "-32,768"},
        {-32768, 6, "-32768"},  {100, 2, "00"},      {-5, 3, " -5"},
        {-1234, 6, "-1,234"},   {-1234, 5, "-1234"}, {-1234, 4, "-234"},
        {-1234, 8, "  -1,234"}, {0, 1, "0"},         {32767, 6, "32,767"},
        {-999, 4, "-999"},      {7, 2, " 7"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(int_text(c.value, c.width), c.shown) << c.value << " in " << c.width;
    }
}

TEST_F(number_output, put_int_writes_nothing_for_width_0_or_a_negative_value_in_1_cell) {
    put_int(-1, 1, column, row, attribute);
    put_int(3, 0, column, row, attribute);
    EXPECT_EQ(cells(2), std::string(2, '\0'));
}

uint16_t dos_time(int hour, int minute, int second) {
    // The low five bits hold the seconds halved, so an odd second comes back one lower: 7 is
    // stored as 3 and shown as 06.
    return static_cast<uint16_t>(hour << 11 | minute << 5 | second / 2);
}
uint16_t dos_date(int year, int month, int day) {
    // The year has seven bits, which gives 1980 to 2107; 2107 is stored as 127, the largest value.
    return static_cast<uint16_t>((year - 1980) << 9 | month << 5 | day);
}

TEST_F(number_output, put_dos_time_and_put_dos_date) {
    // 9:05:07 is stored with the second field 3.
    put_dos_time(dos_time(9, 5, 7), 8, column, row, attribute);
    EXPECT_EQ(cells(8), " 9:05:06");
    // Column 30 is used because the cells from column 10 already hold eight characters; here the
    // sixth cell is still unwritten and must stay so.
    put_dos_time(dos_time(9, 5, 7), 5, 30, row, attribute);
    EXPECT_EQ(cells(6, 30), std::string(" 9:05") + '\0');
    put_dos_time(dos_time(23, 59, 58), 8, column, row, attribute);
    EXPECT_EQ(cells(8), "23:59:58");
    put_dos_time(dos_time(0, 0, 0), 8, column, row, attribute);
    EXPECT_EQ(cells(8), " 0:00:00");

    put_dos_date(dos_date(2005, 12, 24), column, row, attribute);
    EXPECT_EQ(cells(8), "05-12-24");
    put_dos_date(dos_date(1980, 1, 1), column, row, attribute);
    EXPECT_EQ(cells(8), "80-01-01");
    put_dos_date(dos_date(2107, 12, 31), column, row, attribute);
    EXPECT_EQ(cells(8), "07-12-31");
}

TEST_F(number_output, two_digits_gives_tens_and_ones) {
    char out[2];
    // out has no room for a NUL, so the string is built from an explicit length.
    two_digits(7, out);
    EXPECT_EQ(std::string(out, 2), "07");
    two_digits(99, out);
    EXPECT_EQ(std::string(out, 2), "99");
}

constexpr int date_column = 60;
constexpr int time_column = 70;
constexpr int clock_row = 0;

std::string clock_cells(int at) {
    std::string s;
    for (int i = 0; i < 10; ++i)
        s.push_back(static_cast<char>(cell_character(at + i, clock_row)));
    return s;
}

void blank_clock() {
    put_cells(date_column, clock_row, 0x07, "                    ", 10);
    put_cells(time_column, clock_row, 0x07, "                    ", 10);
}

// Runs as the first clock test of the process: the clock remembers the
// time it last showed from the start, 00:00:00.
TEST_F(number_output, the_clock_is_written_only_when_the_second_has_moved_on) {
    host::dos_set_fixed_clock({2026, 3, 4, 0, 0, 0, 0});
    put_clock(date_column, clock_row, time_column, clock_row, attribute);
    EXPECT_EQ(clock_cells(time_column), std::string(10, '\0')) << "a start at midnight waits a second";

    host::dos_set_fixed_clock({2026, 3, 4, 0, 0, 1, 0});
    put_clock(date_column, clock_row, time_column, clock_row, attribute);
    EXPECT_EQ(clock_cells(date_column), " 26-03-04 ");
    EXPECT_EQ(clock_cells(time_column), "  0:00:01 ");

    // Blanked and redrawn within the same second: the clock stays blank.
    blank_clock();
    host::dos_set_fixed_clock({2026, 3, 4, 0, 0, 1, 50});
    put_clock(date_column, clock_row, time_column, clock_row, attribute);
    EXPECT_EQ(clock_cells(time_column), std::string(10, ' '));

    host::dos_set_fixed_clock({2031, 12, 9, 13, 7, 42, 0});
    put_clock(date_column, clock_row, time_column, clock_row, attribute);
    EXPECT_EQ(clock_cells(date_column), " 31-12-09 ");
    EXPECT_EQ(clock_cells(time_column), " 13:07:42 ");
    // The fixed clock outlives the fixture, so it is released here for the tests that follow.
    host::dos_use_real_clock();
}

}  // namespace

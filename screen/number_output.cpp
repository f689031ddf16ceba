// Numbers are converted by subtracting a table of weighted powers of ten,
// so that no 32-bit division is needed; the results live in small static
// buffers and go to the screen in one put_cells each.
#include "screen/number_output.h"

#include "platform/dos.h"
#include "screen/video.h"

namespace {

constexpr int digit_cells = 10;
constexpr int field_cells = 14;
constexpr int first_digit_cell = field_cells - digit_cells;
constexpr int last_digit_cell = field_cells - 1;

// Four blanks, then the digits for 10^9 down to 10^0.
char digit_field[field_cells];
// A blank cell in front of the output field, then the field.
char grouped_field[field_cells + 1];

struct weighted_power {
    uint32_t value;
    uint8_t weight;
    uint8_t cell;  // index into the ten digit cells
};

// The leading position has the weights 4, 2 and 1, which reach every digit
// a 32-bit value can have there (up to 4,294,967,295); the others 8, 4, 2
// and 1.
constexpr weighted_power conversion_table[] = {
    {4000000000u, 4, 0}, {2000000000u, 2, 0}, {1000000000u, 1, 0},                      //
    {800000000u, 8, 1},  {400000000u, 4, 1},  {200000000u, 2, 1},  {100000000u, 1, 1},  //
    {80000000u, 8, 2},   {40000000u, 4, 2},   {20000000u, 2, 2},   {10000000u, 1, 2},   //
    {8000000u, 8, 3},    {4000000u, 4, 3},    {2000000u, 2, 3},    {1000000u, 1, 3},    //
    {800000u, 8, 4},     {400000u, 4, 4},     {200000u, 2, 4},     {100000u, 1, 4},     //
    {80000u, 8, 5},      {40000u, 4, 5},      {20000u, 2, 5},      {10000u, 1, 5},      //
    {8000u, 8, 6},       {4000u, 4, 6},       {2000u, 2, 6},       {1000u, 1, 6},       //
    {800u, 8, 7},        {400u, 4, 7},        {200u, 2, 7},        {100u, 1, 7},        //
    {80u, 8, 8},         {40u, 4, 8},         {20u, 2, 8},         {10u, 1, 8},         //
};

// Fills digit_field; returns how many digits the number has.
int convert(uint32_t value) {
    char* digits = digit_field + first_digit_cell;
    for (int i = 0; i < first_digit_cell; ++i)
        digit_field[i] = ' ';
    for (int i = 0; i < digit_cells; ++i)
        digits[i] = 0;
    for (const weighted_power& entry : conversion_table) {
        if (value >= entry.value) {
            value -= entry.value;
            digits[entry.cell] = static_cast<char>(digits[entry.cell] + entry.weight);
        }
    }
    digits[digit_cells - 1] = static_cast<char>(value);
    int leading = 0;
    while (leading < digit_cells - 1 && digits[leading] == 0)
        digits[leading++] = ' ';
    for (int i = leading; i < digit_cells; ++i)
        digits[i] = static_cast<char>('0' + digits[i]);
    return digit_cells - leading;
}

// The digits with a comma after every third from the right, right-aligned
// into the first width cells of the output field.
void group(int width) {
    for (char& cell : grouped_field)
        cell = ' ';
    char* out = grouped_field + 1;
    int source = last_digit_cell;
    int target = width - 1;
    int copied = 0;
    for (;;) {
        out[target] = digit_field[source];
        ++copied;
        if (target == 0) return;
        --source;
        --target;
        if (digit_field[source] == ' ') return;
        if (copied % 3 == 0) {
            if (target == 0) return;
            out[target--] = ',';
        }
    }
}

bool grouped_form_fits(int digits, int width) {
    return digits <= width - width / 4;
}

int bounded_width(int width) {
    return width < field_cells ? width : field_cells;
}

// The hour with a leading zero shown as a blank, then ":" and the rest.
void clock_text(int hour, int minute, int second, char* text) {
    two_digits(hour, text);
    if (text[0] == '0') text[0] = ' ';
    text[2] = ':';
    two_digits(minute, text + 3);
    text[5] = ':';
    two_digits(second, text + 6);
}

uint8_t shown_hour = 0;
uint8_t shown_minute = 0;
uint8_t shown_second = 0;
char clock_date_text[10];
char clock_time_text[10];

}  // namespace

void put_ulong(uint32_t value, int width, int column, int row, uint8_t attribute) {
    if (width <= 0) return;
    width = bounded_width(width);
    int digits = convert(value);
    group(width);
    if (grouped_form_fits(digits, width)) {
        put_cells(column, row, attribute, grouped_field + 1, width);
    } else {
        put_cells(column, row, attribute, digit_field + field_cells - width, width);
    }
}

void put_int(int16_t value, int width, int column, int row, uint8_t attribute) {
    if (width <= 0) return;
    if (value >= 0) {
        put_ulong(static_cast<uint32_t>(value), width, column, row, attribute);
        return;
    }
    if (width == 1) return;
    width = bounded_width(width);
    int w = width - 1;
    int digits = convert(static_cast<uint32_t>(-static_cast<int32_t>(value)));
    group(w);
    if (grouped_form_fits(digits, w)) {
        // The blank cell in front of the output field is always found.
        int cell = w;
        while (grouped_field[cell] != ' ')
            --cell;
        grouped_field[cell] = '-';
        put_cells(column, row, attribute, grouped_field, width);
        return;
    }
    int cell = last_digit_cell;
    int lowest = last_digit_cell - w;
    while (cell > lowest && digit_field[cell] != ' ')
        --cell;
    digit_field[cell] = '-';
    put_cells(column, row, attribute, digit_field + field_cells - width, width);
}

void put_dos_date(uint16_t date, int column, int row, uint8_t attribute) {
    int year = (date >> 9) + 1980;
    char text[8];
    two_digits(year % 100, text);
    text[2] = '-';
    two_digits((date >> 5) & 15, text + 3);
    text[5] = '-';
    two_digits(date & 31, text + 6);
    put_cells(column, row, attribute, text, 8);
}

void put_dos_time(uint16_t time, int width, int column, int row, uint8_t attribute) {
    if (width <= 0) return;
    char text[8];
    clock_text(time >> 11, (time >> 5) & 63, (time & 31) * 2, text);
    put_cells(column, row, attribute, text, width < 8 ? width : 8);
}

void put_clock(int date_column, int date_row, int time_column, int time_row, uint8_t attribute) {
    uint8_t hour = 0;
    uint8_t minute = 0;
    uint8_t second = 0;
    uint8_t hundredths = 0;
    dos_get_time(hour, minute, second, hundredths);
    if (hour == shown_hour && minute == shown_minute && second == shown_second) return;
    shown_hour = hour;
    shown_minute = minute;
    shown_second = second;
    uint16_t year = 0;
    uint8_t month = 0;
    uint8_t day = 0;
    uint8_t weekday = 0;
    dos_get_date(year, month, day, weekday);

    clock_date_text[0] = ' ';
    two_digits(year % 100, clock_date_text + 1);
    clock_date_text[3] = '-';
    two_digits(month, clock_date_text + 4);
    clock_date_text[6] = '-';
    two_digits(day, clock_date_text + 7);
    clock_date_text[9] = ' ';
    put_cells(date_column, date_row, attribute, clock_date_text, 10);

    clock_time_text[0] = ' ';
    clock_text(hour, minute, second, clock_time_text + 1);
    clock_time_text[9] = ' ';
    put_cells(time_column, time_row, attribute, clock_time_text, 10);
}

void two_digits(int n, char* out) {
    out[0] = static_cast<char>('0' + n / 10);
    out[1] = static_cast<char>('0' + n % 10);
}

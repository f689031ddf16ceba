// Text output, frames, the cursor and the palette, over the host's text
// buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/host/dos/naming/code_page.h"
#include "recording_pc.h"
#include "screen/speaker.h"
#include "screen/video.h"

namespace {

// Fixture that drives the screen routines and reads the results back from host::screen, which all
// the tests in the process share. SetUp itself sets only the cursor shape and the single-byte
// display, so whatever else a test changes there outlives it unless something puts it back.
class video_output : public testing::Test {
protected:
    void SetUp() override {
        host::screen.cursor_shape = 0x0607;
        find_display(0);
    }
    // Runs even after a failed assertion, so no test hands code page 932 on to the next.
    void TearDown() override { double_byte_machine(false); }
    // Code page 932 and a country mode that lets query_display find it; its
    // DOS/V driver keeps no status line, so all 25 rows stay the program's.
    static void double_byte_machine(bool on) {
        // The code page must be chosen before the query: country mode 1 alone does not give a
        // double-byte display. A failed ASSERT here leaves only this helper, not the test that
        // called it.
        std::string error;
        ASSERT_TRUE(host::dos::select_code_page(on ? 932 : 437, error)) << error;
        find_display(on ? 1 : 0);
    }
    static void find_display(uint16_t country_mode) {
        uint16_t columns, rows, status, dbcs;
        query_display(columns, rows, status, dbcs, country_mode);
        ASSERT_EQ(dbcs, country_mode);
    }
    // Untouched cells come back as zero bytes inside the string, so expected values that contain
    // them must be built with an explicit length.
    std::string text(int column, int row, int length) {
        std::string s;
        for (int i = 0; i < length; ++i)
            s.push_back(static_cast<char>(cell_character(column + i, row)));
        return s;
    }
    static int cursor_column() { return host::screen.cursor_column; }
    static int cursor_row() { return host::screen.cursor_row; }
    // A new one for each test, so its counts start afresh. As a member it exists before SetUp and
    // until after TearDown.
    recording_pc pc;
};

TEST_F(video_output, put_text_writes_cells_and_places_the_cursor_after_the_text) {
    put_text(10, 3, 0x1E, "TORV", 1);
    EXPECT_EQ(text(10, 3, 4), "TORV");
    EXPECT_EQ(cell_attribute(13, 3), 0x1E);
    EXPECT_EQ(cursor_column(), 14);
    EXPECT_EQ(cursor_row(), 3);
}

TEST_F(video_output, text_ending_in_the_last_column_leaves_the_cursor_on_the_next_row) {
    // Columns 77 to 79 take the three letters; the next cell, 5 * 80 + 80 = 480, is column 0 of
    // row 6.
    put_text(77, 5, 0x07, "abc", 1);
    EXPECT_EQ(cursor_column(), 0);
    EXPECT_EQ(cursor_row(), 6);
    // A longer text goes on at column 0 of the next row.
    put_text(78, 7, 0x07, "xyz", 0);
    EXPECT_EQ(text(78, 7, 2), "xy");
    EXPECT_EQ(cell_character(0, 8), 'z');
}

TEST_F(video_output, empty_text_neither_writes_nor_moves_the_cursor) {
    set_cursor_pos(4, 4);
    put_text(20, 20, 0x70, "", 1);
    EXPECT_EQ(cell_attribute(20, 20), 0);
    EXPECT_EQ(cursor_column(), 4);
    EXPECT_EQ(cursor_row(), 4);
}

TEST_F(video_output, put_cells_writes_exactly_count_bytes_and_keeps_the_cursor) {
    set_cursor_pos(1, 1);
    put_cells(0, 2, 0x07, "12345", 3);
    // The appended zero stands for the fourth cell, which must stay unwritten although the source
    // text goes on with "4".
    EXPECT_EQ(text(0, 2, 4), std::string("123") + '\0');
    EXPECT_EQ(cursor_column(), 1);
}

TEST_F(video_output, writes_never_leave_the_screen) {
    // Only 10 of the 19 characters fit, in columns 70 to 79 of the last row. The rest must be
    // dropped, neither wrapped nor scrolled.
    put_text(70, 24, 0x07, "0123456789 and more", 0);
    EXPECT_EQ(text(70, 24, 10), "0123456789");
    // At two bytes a cell, index 4000 is the first byte after an 80 by 25 screen.
    EXPECT_EQ(host::screen.cells[80 * 25 * 2], 0);
    put_text(-5, -1, 0x07, "lost", 0);
}

TEST_F(video_output, spaces_of_gives_the_last_n_of_254_blanks) {
    EXPECT_EQ(std::string(spaces_of(0)), "");
    EXPECT_EQ(std::string(spaces_of(3)), "   ");
    EXPECT_EQ(std::string(spaces_of(254)).size(), 254u);
    // Requests above 254 are cut to 254.
    EXPECT_EQ(std::string(spaces_of(300)).size(), 254u);
}

struct hline_case {
    int ends;
    std::string expected;
};

TEST_F(video_output, draw_hline_puts_its_end_pieces) {
    // Bit 0 of ends asks for the left piece, bit 1 for the right one. All cases draw over the same
    // cells, so case 2 also shows that a plain line replaces the left piece of case 1.
    const hline_case cases[] = {
        {0, "\xCD\xCD\xCD\xCD"},
        {1, "\xCC\xCD\xCD\xCD"},
        {2, "\xCD\xCD\xCD\xB9"},
        {3, "\xCC\xCD\xCD\xB9"},
    };
    for (const hline_case& c : cases) {
        draw_hline(2, 10, 5, 0x17, c.ends);
        EXPECT_EQ(text(2, 10, 4), c.expected) << "ends " << c.ends;
        // The end column is inclusive: columns 2 to 5 are drawn and 6 stays empty.
        EXPECT_EQ(cell_character(6, 10), 0) << "ends " << c.ends;
    }
}

TEST_F(video_output, draw_frame_puts_corners_and_edges_and_leaves_the_cursor_on_the_last_corner) {
    draw_frame(1, 1, 6, 4, 0x17);
    EXPECT_EQ(text(1, 1, 6), "\xC9\xCD\xCD\xCD\xCD\xBB");
    // The inside is not cleared: its four cells keep their zeros.
    EXPECT_EQ(text(1, 2, 6), std::string("\xBA") + std::string(4, '\0') + "\xBA");
    EXPECT_EQ(text(1, 4, 6), "\xC8\xCD\xCD\xCD\xCD\xBC");
    EXPECT_EQ(cell_attribute(6, 3), 0x17);
    // The cursor rests on the corner itself, not one column past it as after put_text.
    EXPECT_EQ(cursor_column(), 6);
    EXPECT_EQ(cursor_row(), 4);
}

TEST_F(video_output, narrow_frame_has_corners_and_vertical_edges_only) {
    // Columns 10 and 11 leave a horizontal run of zero cells, which must write nothing.
    draw_frame(10, 1, 11, 3, 0x17);
    EXPECT_EQ(text(10, 1, 2), "\xC9\xBB");
    EXPECT_EQ(text(10, 2, 2), "\xBA\xBA");
    EXPECT_EQ(text(10, 3, 2), "\xC8\xBC");
    EXPECT_EQ(cell_character(12, 1), 0);
}

TEST_F(video_output, frame_pieces_are_drawn_in_order_bottom_after_top) {
    // With top = bottom every later piece lands on an earlier one: the
    // bottom corners, drawn after the top ones, remain.
    draw_frame(20, 5, 23, 5, 0x17);
    EXPECT_EQ(text(20, 5, 4), "\xC8\xCD\xCD\xBC");
}

TEST_F(video_output, double_byte_mode_draws_with_the_low_box_codes) {
    // In code page 932 the usual box bytes, such as 0xC9 and 0xCD, are half-width katakana, so
    // other codes must draw the frame.
    double_byte_machine(true);
    draw_frame(0, 0, 3, 2, 0x17);
    draw_hline(0, 4, 3, 0x17, 3);
    double_byte_machine(false);
    EXPECT_EQ(text(0, 0, 4), "\x01\x06\x06\x02");
    EXPECT_EQ(text(0, 1, 1), "\x05");
    EXPECT_EQ(text(0, 2, 4), "\x03\x06\x06\x04");
    EXPECT_EQ(text(0, 4, 4), "\x19\x06\x06\x17");
}

TEST_F(video_output, the_tall_cursor_halves_the_start_line) {
    set_cursor_shape(1);
    EXPECT_EQ(host::screen.cursor_shape, 0x0307);
    set_cursor_shape(0);
    EXPECT_EQ(host::screen.cursor_shape, 0x0607);
}

TEST_F(video_output, show_cursor_hides_with_2000h_and_shows_the_user_shape_in_place) {
    set_cursor_pos(7, 8);
    show_cursor(0);
    // Bit 5 of the start line byte switches the cursor off in the BIOS.
    EXPECT_EQ(host::screen.cursor_shape, 0x2000);
    show_cursor(1);
    EXPECT_EQ(host::screen.cursor_shape, 0x0607);
    EXPECT_EQ(cursor_column(), 7);
    EXPECT_EQ(cursor_row(), 8);
}

TEST_F(video_output, palette_write_turns_blinking_off_except_in_double_byte_mode) {
    // Sixteen palette registers and the border colour. Register 5 holds 8 instead of its power-on
    // value 5, so that a write that did nothing would show.
    uint8_t registers[17] = {0, 1, 2, 3, 4, 8, 6, 7, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0};
    host::screen.blink = true;
    palette_io(1, registers);
    EXPECT_FALSE(host::screen.blink);
    EXPECT_EQ(host::screen.palette[5], 8);

    uint8_t read_back[17] = {};
    palette_io(0, read_back);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(read_back), 17),
              std::string(reinterpret_cast<char*>(registers), 17));

    // Set again because the first write cleared it.
    host::screen.blink = true;
    double_byte_machine(true);
    palette_io(1, registers);
    double_byte_machine(false);
    EXPECT_TRUE(host::screen.blink);
}

TEST_F(video_output, beep_sounds_once_for_ten_ticks_of_16384_microseconds) {
    beep();
    EXPECT_EQ(pc.bells, 1);
    // Counted apart from the total, since a single wait of 163840 microseconds would give the same
    // sum.
    EXPECT_EQ(pc.waits, 10);
    EXPECT_EQ(pc.waited_microseconds, 10u * 16384u);
}

TEST_F(video_output, mode_query_takes_the_size_of_the_screen_at_least_80_by_25) {
    uint16_t columns, rows, status, dbcs;
    pc.columns = 132;
    pc.rows = 43;
    query_display(columns, rows, status, dbcs, 1);
    EXPECT_EQ(columns, 132);
    EXPECT_EQ(rows, 43);
    // Country mode 1 was passed, but the code page is still 437, so the display counts as
    // single-byte.
    EXPECT_EQ(dbcs, 0);
    pc.columns = 60;
    pc.rows = 10;
    query_display(columns, rows, status, dbcs, 0);
    EXPECT_EQ(columns, 80);
    EXPECT_EQ(rows, 25);
}

// What a program finds before it sets anything: the adapter as it powers on,
// in a process of its own (the tests above change the screen).
TEST(video_power_on, a_new_process_finds_the_adapter_as_it_powers_on) {
    // This style starts the program anew for the child, whereas a plain fork would inherit the
    // screen as earlier tests left it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto as_powered_on = [] {
        const host::text_screen& s = host::screen;
        const uint8_t palette[] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38,
                                   0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x00};
        bool blank = std::all_of(std::begin(s.cells), std::end(s.cells), [](uint8_t c) { return c == 0; });
        return blank && s.columns == 80 && s.rows == 25 && s.cursor_row == 0 && s.cursor_column == 0 &&
               s.cursor_shape == 0x0607 && std::equal(std::begin(palette), std::end(palette), s.palette) &&
               s.blink && !s.refresh_noted && !s.cursor_changed && s.shift_status_line == 0x0001;
    };
    // The check runs in the child, and only its exit code carries the result back.
    EXPECT_EXIT(std::exit(as_powered_on() ? 0 : 1), testing::ExitedWithCode(0), "");
}

}  // namespace

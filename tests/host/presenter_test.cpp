// The presenter's output fed to a real terminal emulator (libvterm): the
// cells, colours and cursor the virtual terminal shows must be the cell
// buffer's.
#include "platform/host/terminal/presenter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "platform/host/dos/naming/code_page.h"
#include "platform/host/terminal/dos_characters.h"
#include "platform/host/terminal/palette_colours.h"

#include "virtual_terminal.h"

namespace {

using host::terminal::colour_depth;
using host::terminal::presenter;

// Sixteen colour register values, looked up by the low or high nibble of a cell's attribute.
// Attribute 0x1E therefore draws in entry 14 (0x3E) on entry 1 (0x01). The checks below index 0 to
// 15, so the seventeenth entry never decides a cell's expected colour.
constexpr uint8_t default_palette[17] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38,
                                         0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x00};

// The zeroing puts the cursor at column 0, row 0 and has to come before the fields are set. The
// caller must pick a size whose columns * rows * 2 bytes fit in cells, as nothing is checked here.
std::unique_ptr<host::text_screen> make_screen(uint16_t columns, uint16_t rows) {
    auto screen = std::make_unique<host::text_screen>();
    std::memset(screen.get(), 0, sizeof *screen);
    screen->columns = columns;
    screen->rows = rows;
    std::memcpy(screen->palette, default_palette, sizeof default_palette);
    screen->blink = false;
    screen->cursor_shape = 0x0607;
    // Each cell is two bytes, the character and then its attribute. Real blanks in attribute 0x07
    // give every test the same start: spaces, not zero bytes.
    for (int i = 0; i < columns * rows; ++i) {
        screen->cells[i * 2] = ' ';
        screen->cells[i * 2 + 1] = 0x07;
    }
    return screen;
}

// Writes raw bytes, one per cell, so a double-byte character takes two cells. Column 78, row 2 on
// an 80-column screen starts at byte (2 * 80 + 78) * 2 = 476. Nothing is clipped: text longer than
// its row runs on into the next one, and past the last row it would leave the screen.
void put(host::text_screen& screen, int column, int row, std::string_view text, uint8_t attribute) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        int cell = (row * screen.columns + column + static_cast<int>(i)) * 2;
        screen.cells[cell] = static_cast<uint8_t>(text[i]);
        screen.cells[cell + 1] = attribute;
    }
}

#ifdef TORV_HAVE_VTERM

// With blinking on, bit 7 is no part of the colour: attribute 0x9F has background 1 then, and
// background 9 with blinking off.
uint32_t background_index(const host::text_screen& screen, uint8_t attribute) {
    return screen.blink ? (attribute >> 4) & 0x07 : attribute >> 4;
}

// Byte 0xFF of code page 437 is the no-break space, which looks like a blank but is another
// character. The glyph itself must still match; only its foreground is free.
bool shows_no_ink(uint32_t glyph) {
    return glyph == U' ' || glyph == U'\u00A0';
}

// The colour a cell shows against an EGA colour: the colour itself in
// 24-bit mode, the nearest of the 16 otherwise.
bool same_colour(const virtual_terminal& vt, VTermColor shown, uint32_t rgb, colour_depth depth) {
    if (depth == colour_depth::direct) return vt.rgb(shown) == rgb;
    // In the 16-colour mode the terminal must hold a palette index. A cell set by 24-bit values
    // fails here even if it looks the same. The test for the index kind comes first because idx
    // has a meaning only for that kind.
    return VTERM_COLOR_IS_INDEXED(&shown) &&
           shown.indexed.idx == host::terminal::nearest_terminal_colour(rgb);
}

// Every cell the terminal shows against the cell buffer. A cell that shows
// no ink may show any foreground.
void expect_terminal_shows(const virtual_terminal& vt, const host::text_screen& screen, int columns, int rows,
                           colour_depth depth = colour_depth::direct) {
    int mismatches = 0;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            // The offset uses the buffer's own width, not the columns parameter. A 90-column
            // terminal can thus be checked against the left part of a 100-column screen.
            const uint8_t* cell = &screen.cells[(row * screen.columns + column) * 2];
            VTermScreenCell shown = vt.cell(column, row);
            uint32_t glyph = host::terminal::cp437_glyph(cell[0]);
            uint32_t fg = host::terminal::ega_rgb(screen.palette[cell[1] & 0x0F]);
            uint32_t bg = host::terminal::ega_rgb(screen.palette[background_index(screen, cell[1])]);
            // An erased cell holds no character and shows a blank.
            uint32_t shown_glyph = shown.chars[0] == 0 ? U' ' : shown.chars[0];
            bool same = shown_glyph == glyph &&
                        (shows_no_ink(glyph) || same_colour(vt, shown.fg, fg, depth)) &&
                        same_colour(vt, shown.bg, bg, depth);
            // The counter goes up only for a wrong cell, since && stops early otherwise. Five
            // cells are described in full; the rest are only counted, and the total fails the
            // check after the loops.
            if (!same && ++mismatches <= 5) {
                ADD_FAILURE() << "cell " << column << "," << row << ": byte " << int{cell[0]} << " attribute "
                              << int{cell[1]} << " shows U+" << std::hex << shown.chars[0] << " on "
                              << vt.rgb(shown.bg) << " in " << vt.rgb(shown.fg);
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// One screen, one presenter and one terminal live through all the frames of a test. The presenter
// may send only differences, so a frame is judged on top of what the earlier ones left in the
// terminal.
struct presenting : testing::Test {
    std::unique_ptr<host::text_screen> screen = make_screen(80, 25);
    presenter painter{colour_depth::direct, {}};
    virtual_terminal vt{80, 25};

    // Every rendered byte must reach the terminal, or the presenter's idea of what is shown and
    // the terminal's real content part ways and later frames are checked against the wrong base.
    std::string frame() {
        std::string out;
        painter.render(*screen, out);
        vt.feed(out);
        return out;
    }
};

TEST_F(presenting, every_code_and_colour_shows_as_in_the_cell_buffer) {
    // The fixed seed gives the same attributes on every run, so a failure can be repeated.
    std::mt19937 random(7);
    // 2000 cells hold all 256 character codes seven times over, with 208 cells left for an eighth
    // round.
    for (int i = 0; i < 80 * 25; ++i) {
        screen->cells[i * 2] = static_cast<uint8_t>(i % 256);
        screen->cells[i * 2 + 1] = static_cast<uint8_t>(random());
    }
    std::string out = frame();
    EXPECT_TRUE(out.starts_with("\x1b[?2026h")) << "one synchronized frame";
    EXPECT_TRUE(out.ends_with("\x1b[?2026l"));
    expect_terminal_shows(vt, *screen, 80, 25);

    // Blinking on: attribute bit 7 is no bright background any more.
    screen->blink = true;
    // No cell byte has changed here. The frame must find the redraw from the blink flag alone, for
    // example for attribute 0x9F, whose background goes from 9 to 1.
    frame();
    expect_terminal_shows(vt, *screen, 80, 25);

    // A palette register changes every cell drawn in its colour.
    screen->palette[1] = 0x2A;
    screen->palette[14] = 0x00;
    frame();
    expect_terminal_shows(vt, *screen, 80, 25);
}

TEST_F(presenting, only_changed_cells_are_sent) {
    put(*screen, 0, 0, "Unchanged row", 0x1F);
    frame();
    // Something else writes onto the terminal; a frame that resent
    // everything would paint over it.
    vt.feed("\x1b[1;1HX");
    // Row 12 is far from the X, so a correct frame has no cause to touch the top left corner.
    put(*screen, 10, 12, "new", 0x4E);
    std::string out = frame();
    EXPECT_EQ(vt.cell(0, 0).chars[0], uint32_t{'X'});
    EXPECT_EQ(vt.row_text(12).substr(10, 3), "new");
    EXPECT_LT(out.size(), 80u);

    std::string nothing;
    // Rendered straight into a string of its own and not fed, since it is expected to be empty.
    painter.render(*screen, nothing);
    EXPECT_EQ(nothing, "") << "no change, no bytes";
}

TEST_F(presenting, the_cursor_follows_position_shape_and_visibility) {
    screen->cursor_column = 17;
    screen->cursor_row = 9;
    frame();
    EXPECT_EQ(vt.cursor().col, 17);
    EXPECT_EQ(vt.cursor().row, 9);
    EXPECT_TRUE(vt.cursor_visible);
    EXPECT_EQ(vt.cursor_shape, VTERM_PROP_CURSORSHAPE_UNDERLINE);

    struct step {
        uint16_t shape;
        bool visible;
        int drawn_as;
    };
    const step steps[] = {
        {0x0307, true, VTERM_PROP_CURSORSHAPE_BLOCK},      // overwrite mode's tall cursor
        {0x2000, false, 0},                                // cursor off
        {0x0D0E, true, VTERM_PROP_CURSORSHAPE_UNDERLINE},  // a VGA underline
        {0x0706, false, 0},                                // start below end: none
        {0x000D, true, VTERM_PROP_CURSORSHAPE_BLOCK},
    };
    for (const step& s : steps) {
        screen->cursor_shape = s.shape;
        frame();
        EXPECT_EQ(vt.cursor_visible, s.visible) << std::hex << s.shape;
        if (s.visible) {
            EXPECT_EQ(vt.cursor_shape, s.drawn_as) << std::hex << s.shape;
        }
    }

    // After a frame of cells the cursor is back where the program put it.
    put(*screen, 0, 24, "bottom row", 0x70);
    frame();
    EXPECT_EQ(vt.cursor().col, 17);
    EXPECT_EQ(vt.cursor().row, 9);
}

// Frames that each change the screen the way the program does, every one
// checked against the terminal in both colour modes.
struct frame_step {
    // Empty for a step that goes on from the one before it, so a failure there shows an empty
    // trace.
    const char* what;
    // A plain function pointer, so the lambdas in the table cannot capture anything; all they work
    // on is the screen passed in.
    void (*change)(host::text_screen& screen);
    bool repaint = false;  // the terminal was taken again before the frame
};

// Takes the row before the column, the other way round from put.
void fill(host::text_screen& screen, int row, int column, int count, char character, uint8_t attribute) {
    put(screen, column, row, std::string(static_cast<std::size_t>(count), character), attribute);
}

// The order matters: each step changes the screen the earlier ones left, and some only make sense
// on it. Moving, removing or inserting a step changes which differences the later frames have to
// send.
const frame_step frame_steps[] = {
    {"a panel: a blue field, a frame, text, margins of another colour",
     [](host::text_screen& screen) {
         for (int row = 0; row < 25; ++row) {
             fill(screen, row, 0, 80, ' ', 0x07);
             fill(screen, row, 5, 70, ' ', 0x1F);
         }
         fill(screen, 1, 5, 70, '\xcd', 0x1B);
         put(screen, 7, 3, "SUB          <DIR>", 0x1E);
         put(screen, 7, 4, "README   TXT   1234", 0x17);
     }},
    {"blanks of other foregrounds between words",
     [](host::text_screen& screen) {
         // Sixteen groups of five cells fill the row. The blanks after word i have foreground 15 -
         // i, which never equals i, while the background stays 1 throughout.
         for (int i = 0; i < 16; ++i) {
             put(screen, i * 5, 10, "ab", 0x10 | static_cast<uint8_t>(i));
             put(screen, i * 5 + 2, 10, "   ", static_cast<uint8_t>(0x10 | (15 - i)));
         }
     }},
    {"a row's tail blanked in a background of its own",
     [](host::text_screen& screen) {
         fill(screen, 12, 0, 80, 'x', 0x4E);
         fill(screen, 13, 0, 80, 'y', 0x1F);
     }},
    {"",
     [](host::text_screen& screen) {
         // Row 12's tail keeps the background its letters had (4), while row 13's changes from 1
         // to 2.
         fill(screen, 12, 10, 70, ' ', 0x4E);
         fill(screen, 13, 20, 60, ' ', 0x2F);
     }},
    {"long runs of blanks inside a row, between words",
     [](host::text_screen& screen) {
         fill(screen, 15, 0, 80, 'z', 0x2E);
         // Leaves z in columns 0 to 19, 60 to 61 and 74 to 79, so both runs of blanks have text
         // after them and neither reaches the end of the row.
         fill(screen, 15, 20, 40, ' ', 0x3F);
         fill(screen, 15, 62, 12, ' ', 0x2E);
     }},
    {"blanks that change only their background, and NBSPs",
     [](host::text_screen& screen) {
         for (int i = 0; i < 80; ++i)
             put(screen, i, 14, i % 3 == 0 ? "\xff" : " ", static_cast<uint8_t>((i % 8) << 4 | (i % 16)));
     }},
    {"the whole screen in another background, drawn afresh",
     [](host::text_screen& screen) {
         for (int row = 0; row < 25; ++row)
             fill(screen, row, 0, 80, ' ', 0x4F);
         put(screen, 30, 12, "centred", 0x4E);
         put(screen, 0, 24, "1Help", 0x30);
     },
     true},
    {"the tail of the last row, the cursor after it",
     [](host::text_screen& screen) {
         fill(screen, 24, 5, 75, ' ', 0x07);
         screen.cursor_column = 5;
         screen.cursor_row = 24;
     }},
    {"changes down a column, a row apart, left and right of each other",
     [](host::text_screen& screen) {
         // Rows 2, 3 and 4 get their mark in columns 18, 10 and 14, and the pattern repeats, so
         // the way down goes left as well as right.
         for (int row = 2; row < 9; ++row)
             put(screen, 10 + (row % 3) * 4, row, "#", static_cast<uint8_t>(0x10 | row));
         put(screen, 40, 9, "ab", 0x1E);
         put(screen, 40, 10, "cd", 0x1E);
     }},
    {"a bar moved from one row to the next, starting and ending in column 0",
     [](host::text_screen& screen) {
         put(screen, 0, 16, "FILE0   TXT        1  26-12-20", 0x30);
         put(screen, 0, 17, "FILE1   TXT        1  26-12-20", 0x03);
         put(screen, 0, 18, "x", 0x03);
         put(screen, 79, 18, "y", 0x03);
         put(screen, 0, 19, "z", 0x03);
     }},
    {"the cursor a row up and a few columns left of the last change",
     [](host::text_screen& screen) {
         // Writing column 45 leaves the terminal's cursor in column 46 of row 20, so it has to go
         // one row up and six columns left.
         put(screen, 45, 20, "!", 0x4E);
         screen.cursor_column = 40;
         screen.cursor_row = 19;
     }},
    {"the cursor moved alone, to the top left and then far right",
     [](host::text_screen& screen) {
         screen.cursor_column = 0;
         screen.cursor_row = 0;
     }},
    {"",
     [](host::text_screen& screen) {
         screen.cursor_column = 77;
         screen.cursor_row = 0;
     }},
};

class presenter_frames : public testing::TestWithParam<colour_depth> {};

TEST_P(presenter_frames, each_frame_gives_the_screen_the_text_buffer_holds) {
    auto screen = make_screen(80, 25);
    presenter painter(GetParam(), {});
    virtual_terminal vt(80, 25);
    for (const frame_step& step : frame_steps) {
        step.change(*screen);
        // Has to come before render: the presenter must forget what it believes is shown, or it
        // would send only the differences.
        if (step.repaint) painter.invalidate();
        std::string out;
        painter.render(*screen, out);
        vt.feed(out);
        SCOPED_TRACE(step.what);
        expect_terminal_shows(vt, *screen, 80, 25, GetParam());
        EXPECT_EQ(vt.cursor().col, screen->cursor_column);
        EXPECT_EQ(vt.cursor().row, screen->cursor_row);
        // A second render with nothing changed shows that the first recorded all it sent, the
        // cursor included.
        std::string again;
        painter.render(*screen, again);
        EXPECT_EQ(again, "") << "a frame with no change sends nothing";
    }
}

INSTANTIATE_TEST_SUITE_P(in, presenter_frames, testing::Values(colour_depth::direct, colour_depth::sixteen),
                         [](const testing::TestParamInfo<colour_depth>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, hence no hyphen in 24_bit_colour.
                             return info.param == colour_depth::direct ? "24_bit_colour" : "16_colours";
                         });

TEST(presenter_bytes, blanks_keep_the_pen_and_a_cleared_screen_is_not_drawn_again) {
    auto screen = make_screen(80, 25);
    for (int row = 0; row < 25; ++row)
        fill(*screen, row, 0, 80, ' ', 0x1F);
    put(*screen, 2, 2, "A B", 0x1E);  // a blank between two letters of one colour
    presenter painter(colour_depth::sixteen, {});
    std::string out;
    painter.render(*screen, out);
    // A switch of colour for the blank would put an escape sequence right behind the A. The
    // blank's own foreground is the same as the letters' here, so the three go out as one piece.
    EXPECT_EQ(out.find("A\x1b["), std::string::npos)
        << "no colour switch for the blank: " << testing::PrintToString(out);
    EXPECT_NE(out.find("A B"), std::string::npos);
    // The field is 2000 cells, so drawing its blanks one by one could not stay below 60 bytes.
    EXPECT_LT(out.size(), 60u) << "the blue field is the clear's: " << testing::PrintToString(out);
}

TEST(presenter_bytes, the_cursor_takes_the_shortest_way_to_the_next_change) {
    auto screen = make_screen(80, 25);
    presenter painter(colour_depth::sixteen, {});
    std::string out;
    painter.render(*screen, out);
    put(*screen, 70, 11, "a", 0x07);
    put(*screen, 0, 12, "b", 0x07);    // the next row's start
    put(*screen, 1, 13, "c", 0x07);    // straight down
    put(*screen, 30, 15, "d", 0x07);   // two rows down, far right
    put(*screen, 30, 16, "ef", 0x07);  // the next row, a column left
    screen->cursor_column = 28;
    screen->cursor_row = 15;  // a row up, a few columns left
    out.clear();
    // Positions in sequences count from 1. The a goes to 12;71 and CR LF leads to b. The b ends in
    // column 1, so one step down reaches c. The d needs a full position and ends in column 31, so
    // down and one left gives column 30 for ef. That ends in column 32 of row 16, and one up and
    // four left is the cursor's 28, 15. The colour is sent once, as all the letters share it.
    painter.render(*screen, out);
    // The cursor's shape and visibility are as the first frame left them.
    EXPECT_EQ(
        out, "\x1b[?2026h\x1b[12;71H\x1b[37ma\r\nb\x1b[Bc\x1b[16;31Hd\x1b[B\x1b[Def\x1b[A\x1b[4D\x1b[?2026l");
}

TEST(presenter_colours, sixteen_colours_give_the_nearest_terminal_colour) {
    auto screen = make_screen(80, 25);
    // The cell number is the attribute, 80 to a row, so attribute 255 stands in column 15 of row
    // 3. Blinking is off, which lets the high nibble reach all 16 backgrounds.
    for (int i = 0; i < 256; ++i)
        put(*screen, i % 80, i / 80, "#", static_cast<uint8_t>(i));
    screen->palette[5] = 0x2D;  // a colour the 16 do not have
    presenter painter(colour_depth::sixteen, {});
    virtual_terminal vt(80, 25);
    std::string out;
    painter.render(*screen, out);
    vt.feed(out);
    // 38;2 opens a 24-bit foreground colour, which a 16-colour terminal must never be sent.
    EXPECT_EQ(out.find("38;2"), std::string::npos);
    for (int i = 0; i < 256; ++i) {
        VTermScreenCell cell = vt.cell(i % 80, i / 80);
        uint8_t fg =
            host::terminal::nearest_terminal_colour(host::terminal::ega_rgb(screen->palette[i & 0x0F]));
        uint8_t bg =
            host::terminal::nearest_terminal_colour(host::terminal::ega_rgb(screen->palette[i >> 4]));
        // An ASSERT, since reading indexed.idx from a colour of the other kind would be
        // meaningless.
        ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&cell.fg) && VTERM_COLOR_IS_INDEXED(&cell.bg));
        EXPECT_EQ(cell.fg.indexed.idx, fg) << "attribute " << i;
        EXPECT_EQ(cell.bg.indexed.idx, bg) << "attribute " << i;
    }
}

TEST(presenter_resize, cells_that_do_not_fit_are_not_drawn_and_a_small_terminal_gets_a_notice) {
    auto screen = make_screen(100, 30);
    for (int row = 0; row < 30; ++row)
        put(*screen, 0, row, std::string(100, static_cast<char>('A' + row % 26)), 0x17);
    screen->cursor_column = 95;  // off the smaller terminal
    screen->cursor_row = 3;
    presenter painter(colour_depth::direct, {});
    virtual_terminal vt(90, 28);
    // The presenter does not learn the size from the emulator, so each change of size is given to
    // both before the next frame.
    painter.set_terminal_size(90, 28);
    auto show = [&] {
        std::string out;
        painter.render(*screen, out);
        vt.feed(out);
    };
    show();
    expect_terminal_shows(vt, *screen, 90, 28);
    EXPECT_FALSE(vt.cursor_visible);
    EXPECT_EQ(vt.cursor().row, 27) << "nothing wrapped or scrolled";

    vt.resize(60, 20);
    painter.set_terminal_size(60, 20);
    show();
    std::string notice(presenter::too_small_notice);
    // Row 10 is the middle of the 20 rows. The blank row 0 checked next shows that no part of the
    // program's screen is drawn around the notice.
    EXPECT_NE(vt.row_text(10).find(notice), std::string::npos) << vt.row_text(10);
    EXPECT_EQ(vt.row_text(0), std::string(60, ' '));

    vt.resize(120, 40);
    painter.set_terminal_size(120, 40);
    show();
    // The full 100 by 30 screen must come back after the notice, and the terminal's rows below it
    // must stay blank.
    expect_terminal_shows(vt, *screen, 100, 30);
    EXPECT_EQ(vt.row_text(35), std::string(120, ' '));
    EXPECT_TRUE(vt.cursor_visible);
    EXPECT_EQ(vt.cursor().col, 95);
}

// Expects code page 932 to be selected by the caller. It uses only EXPECT checks, so it always
// returns to the caller, which can then put the code page back.
void show_double_byte_frames(colour_depth depth) {
    auto screen = make_screen(80, 25);
    put(*screen, 0, 0, "\x01\x06\x02", 0x07);  // DOS/V frame pieces
    // The literal is split before the A because a hex escape takes every hex digit that follows,
    // and \x7bA would be one escape. The row holds 日 in columns 0 and 1, 本 in 2 and 3, A in 4 and
    // the half-width ｱ in 5.
    put(*screen, 0, 1,
        "\x93\xfa\x96\x7b"
        "A\xb1",
        0x1E);                              // 日本, A, half-width ア
    put(*screen, 78, 2, "\x93\xfa", 0x07);  // in the last two columns
    // The ranges of lead bytes: 0x93 falls in the first and joins the byte after it, while 0xB1
    // lies in neither and stands alone.
    presenter painter(depth, {{0x81, 0x9F}, {0xE0, 0xFC}});
    virtual_terminal vt(80, 25);
    std::string out;
    auto show = [&] {
        out.clear();
        painter.render(*screen, out);
        vt.feed(out);
    };
    show();
    // The sequence ending in G sets the column, counted from 1. Wherever the terminal's cursor
    // stands after a box piece, the next one lands in its own column.
    EXPECT_NE(out.find("┌\x1b[2G─\x1b[3G┐"), std::string::npos) << "placed by column after each box piece";
    EXPECT_EQ(vt.cell(0, 0).chars[0], uint32_t{U'┌'});
    EXPECT_EQ(vt.cell(1, 0).chars[0], uint32_t{U'─'});
    EXPECT_EQ(vt.cell(2, 0).chars[0], uint32_t{U'┐'});
    EXPECT_EQ(vt.cell(0, 1).chars[0], uint32_t{U'日'});
    EXPECT_EQ(vt.cell(0, 1).width, 2);
    EXPECT_EQ(vt.cell(2, 1).chars[0], uint32_t{U'本'});
    EXPECT_EQ(vt.cell(4, 1).chars[0], uint32_t{'A'});
    EXPECT_EQ(vt.cell(5, 1).chars[0], uint32_t{U'ｱ'});
    EXPECT_EQ(vt.cell(78, 2).chars[0], uint32_t{U'日'});
    EXPECT_TRUE(same_colour(vt, vt.cell(2, 1).bg, host::terminal::ega_rgb(0x01), depth));

    // The trail byte of 日 overwritten: its lead byte alone shows blank, and
    // the character after it stays whole.
    put(*screen, 1, 1, "!", 0x1E);
    show();
    // A space is expected here, not an empty cell: the lone lead byte is drawn over the left half
    // of the old wide character.
    EXPECT_EQ(vt.cell(0, 1).chars[0], uint32_t{' '});
    EXPECT_EQ(vt.cell(0, 1).width, 1);
    EXPECT_EQ(vt.cell(1, 1).chars[0], uint32_t{'!'});
    EXPECT_EQ(vt.cell(2, 1).chars[0], uint32_t{U'本'});
    EXPECT_EQ(vt.cell(2, 1).width, 2);

    // After a box piece of ambiguous width, the next row is reached from its
    // start, not by a step from a column the terminal may not agree on.
    put(*screen, 1, 0, "\x01", 0x07);
    put(*screen, 1, 1, "?", 0x1E);
    show();
    // CR LF goes to column 0 of row 1 whatever width the terminal gave the box piece, and one step
    // right then reaches the changed cell in column 1.
    EXPECT_NE(out.find("┌\r\n\x1b[C"), std::string::npos) << testing::PrintToString(out);
    EXPECT_EQ(vt.cell(1, 0).chars[0], uint32_t{U'┌'});
    EXPECT_EQ(vt.cell(2, 0).chars[0], uint32_t{U'┐'});
    EXPECT_EQ(vt.cell(1, 1).chars[0], uint32_t{'?'});
    EXPECT_EQ(vt.cell(2, 1).chars[0], uint32_t{U'本'});
}

TEST(presenter_double_byte, a_lead_and_trail_byte_are_one_wide_character) {
    std::string error;
    ASSERT_TRUE(host::dos::select_code_page(932, error)) << error;
    for (colour_depth depth : {colour_depth::direct, colour_depth::sixteen}) {
        SCOPED_TRACE(depth == colour_depth::direct ? "24-bit colour" : "16 colours");
        show_double_byte_frames(depth);
    }
    // The selected code page outlives this test, so it is set back to 437 for tests that run later
    // in the same process and compare with that page's glyphs.
    ASSERT_TRUE(host::dos::select_code_page(437, error));
}

#else

// Stands in for all the tests above when TORV_HAVE_VTERM is not defined, so the run reports a skip
// where it would otherwise show nothing.
TEST(presenter, virtual_terminal) {
    GTEST_SKIP() << "libvterm is not installed";
}

#endif

}  // namespace

/*
 * Turns a frame of character and attribute bytes into escape sequences by comparing it with a
 * record of what was sent before. render passes over rows whose bytes are unchanged; for the
 * others it works out the wanted looks, marks those that differ from shown_ and draws them, and it
 * places the cursor last. Drawing keeps shown_, the pen and the position in step with the output,
 * so out must reach the terminal complete and in order. invalidate drops that knowledge, and the
 * next render clears the screen and begins again.
 */
#include "platform/host/terminal/presenter.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/host/terminal/decimal_parameter.h"
#include "platform/host/terminal/dos_characters.h"

namespace host::terminal {
namespace {

constexpr std::string_view begin_synchronized = "\x1b[?2026h";
constexpr std::string_view end_synchronized = "\x1b[?2026l";
constexpr std::string_view reset_pen = "\x1b[0m";
constexpr std::string_view erase_display = "\x1b[2J";
constexpr std::string_view clear_screen = "\x1b[0m\x1b[2J";
constexpr std::string_view hide_cursor = "\x1b[?25l";
constexpr std::string_view show_cursor = "\x1b[?25h";

// DECSCUSR styles: steady block and steady underline.
constexpr int block_cursor = 2;
constexpr int underline_cursor = 4;

// Zero cannot mark an empty entry, because it is itself an answer: row_looks takes it as a pair
// without a glyph.
constexpr char32_t glyph_not_looked_up = 0xFFFFFFFF;

// A glyph that puts no ink on its cell: drawn in whatever foreground is
// in force.
bool shows_no_ink(char32_t glyph) {
    return glyph == U' ' || glyph == U'\u00A0';
}

// A cursor that covers at least the lower half of the cell (its start line
// at most half its end line) is a block, as the tall cursor of overwrite
// mode is; a shorter one is the underline that a PC shows by default.
int cursor_style(uint16_t shape) {
    // The start line is in the high byte and the end line in the low one, five bits each. 0x0607
    // gives 6 and 7, and 12 > 7 makes an underline; 0x0007 gives 0 and 7, a block.
    int start = (shape >> 8) & 0x1F;
    int end = shape & 0x1F;
    return start * 2 <= end ? block_cursor : underline_cursor;
}

}  // namespace

presenter::presenter(colour_depth depth, std::vector<lead_byte_range> lead_bytes)
    : depth_(depth), lead_bytes_(std::move(lead_bytes)) {
    for (int b = 0; b < 256; ++b) {
        auto byte = static_cast<uint8_t>(b);
        single_glyphs_[b] = lead_bytes_.empty() ? cp437_glyph(byte) : single_byte_glyph_932(byte);
    }
    // One entry for each lead and trail value; on a single-byte machine the table stays empty, so
    // pair_glyph must not be called there.
    if (!lead_bytes_.empty()) pair_glyphs_.assign(0x10000, glyph_not_looked_up);
    // The size members already hold these values, so it is the empty shown_ that makes this call
    // go on to allocate the buffers.
    set_terminal_size(smallest_columns, smallest_rows);
}

void presenter::set_terminal_size(int columns, int rows) {
    columns = std::max(columns, 1);
    rows = std::max(rows, 1);
    // An unchanged size costs no repaint.
    if (columns == terminal_columns_ && rows == terminal_rows_ && !shown_.empty()) return;
    terminal_columns_ = columns;
    terminal_rows_ = rows;
    shown_.assign(static_cast<std::size_t>(columns) * rows, look{});
    wanted_.assign(columns, look{});
    dirty_.assign(columns, false);
    invalidate();
}

void presenter::invalidate() {
    full_repaint_ = true;
    // Lets the notice be drawn again, centred anew, after a change of size; render_notice
    // therefore sets the flag only after its own call of invalidate.
    showing_notice_ = false;
    pen_known_ = false;
    position_known_ = false;
    cursor_ = cursor_state::unknown;
    cursor_style_ = 0;
}

void presenter::render(const text_screen& screen, std::string& out) {
    if (terminal_too_small()) {
        render_notice(out);
        return;
    }
    // drawn_cells_ is laid out by the screen's width, so a new geometry has to go through
    // start_repaint, which sizes it again, before a row is compared.
    if (showing_notice_ || screen.columns != screen_columns_ || screen.rows != screen_rows_) {
        screen_columns_ = screen.columns;
        screen_rows_ = screen.rows;
        invalidate();
    }
    // A row whose cells, palette and blinking are as last drawn needs no
    // look at all: the usual frame of an idle program changes nothing.
    bool same_colours = !full_repaint_ &&
                        std::memcmp(drawn_palette_, screen.palette, sizeof drawn_palette_) == 0 &&
                        drawn_blink_ == screen.blink;
    std::memcpy(drawn_palette_, screen.palette, sizeof drawn_palette_);
    drawn_blink_ = screen.blink;
    take_palette(screen);
    std::string frame;
    // Comes after take_palette, since the background it clears to is taken from colours_.
    if (full_repaint_) start_repaint(screen, frame);
    int visible_columns = std::min<int>(screen.columns, terminal_columns_);
    int visible_rows = std::min<int>(screen.rows, terminal_rows_);
    std::size_t row_bytes = static_cast<std::size_t>(screen.columns) * 2;
    for (int row = 0; row < visible_rows; ++row) {
        const uint8_t* cells = screen.cells + row * row_bytes;
        uint8_t* drawn = &drawn_cells_[row * row_bytes];
        // During a full repaint same_colours is false, so the zeros just put in drawn_cells_ are
        // never taken for a row already drawn.
        if (same_colours && std::memcmp(cells, drawn, row_bytes) == 0) continue;
        std::memcpy(drawn, cells, row_bytes);
        row_looks(screen, row, visible_columns);
        mark_dirty_row(row, visible_columns);
        draw_row(row, visible_columns, frame);
    }
    // The cursor is placed inside the synchronized update when cells changed, so both appear
    // together; a cursor move alone is sent without the brackets.
    if (!frame.empty()) {
        out += begin_synchronized;
        out += frame;
    }
    place_cursor(screen, visible_columns, visible_rows, out);
    if (!frame.empty()) out += end_synchronized;
}

void presenter::render_notice(std::string& out) {
    if (showing_notice_) return;
    invalidate();
    showing_notice_ = true;
    std::string_view notice =
        too_small_notice.substr(0, std::min<std::size_t>(too_small_notice.size(), terminal_columns_));
    out += begin_synchronized;
    out += clear_screen;
    out += hide_cursor;
    out += "\x1b[";
    append_number(static_cast<unsigned>(terminal_rows_ / 2 + 1), out);
    out += ';';
    // Centres the notice, counting from 1: 41 characters on 61 columns start at (61 - 41) / 2 + 1
    // = 11. A notice cut to the terminal's width starts at 1.
    append_number(static_cast<unsigned>((terminal_columns_ - static_cast<int>(notice.size())) / 2 + 1), out);
    out += 'H';
    out += notice;
    out += end_synchronized;
    cursor_ = cursor_state::hidden;
}

// The screen is cleared in the background most cells have, and the cells
// the clear left as they should be are not drawn.
void presenter::start_repaint(const text_screen& screen, std::string& frame) {
    drawn_cells_.assign(static_cast<std::size_t>(screen.columns) * screen.rows * 2, 0);
    uint32_t background = commonest_background(screen);
    frame += reset_pen;
    pen_known_ = false;
    // The pen goes first because the erase fills the screen with the background in force.
    set_pen(any_colour, background, frame);
    frame += erase_display;
    // Blanks are recorded with any_colour, just as row_looks asks for them, so those on this
    // background compare equal and are not drawn.
    std::fill(shown_.begin(), shown_.end(), look{U' ', any_colour, background, cell_kind::narrow});
    full_repaint_ = false;
    position_known_ = false;
}

uint32_t presenter::commonest_background(const text_screen& screen) const {
    int counts[16] = {};
    int visible_columns = std::min<int>(screen.columns, terminal_columns_);
    int visible_rows = std::min<int>(screen.rows, terminal_rows_);
    for (int row = 0; row < visible_rows; ++row) {
        const uint8_t* cells = screen.cells + static_cast<std::size_t>(row) * screen.columns * 2;
        for (int column = 0; column < visible_columns; ++column)
            ++counts[screen.blink ? (cells[column * 2 + 1] >> 4) & 0x07 : cells[column * 2 + 1] >> 4];
    }
    int commonest = 0;
    for (int i = 1; i < 16; ++i) {
        // On a tie the lower palette index stays.
        if (counts[i] > counts[commonest]) commonest = i;
    }
    return colours_[commonest];
}

bool presenter::is_lead_byte(uint8_t byte) const {
    for (const lead_byte_range& range : lead_bytes_) {
        if (byte >= range.first && byte <= range.last) return true;
    }
    return false;
}

char32_t presenter::pair_glyph(uint8_t lead, uint8_t trail) {
    // A reference, so the glyph found is kept in the table, a zero included, and each pair is
    // looked up once.
    char32_t& glyph = pair_glyphs_[lead << 8 | trail];
    if (glyph == glyph_not_looked_up) glyph = double_byte_glyph(lead, trail);
    return glyph;
}

// What each cell of a row should look like. A double-byte character whose
// trail byte would fall off the terminal is not drawn at all.
void presenter::row_looks(const text_screen& screen, int row, int visible_columns) {
    const uint8_t* cells = screen.cells + static_cast<std::size_t>(row) * screen.columns * 2;
    for (int column = 0; column < visible_columns;) {
        uint8_t character = cells[column * 2];
        uint8_t attribute = cells[column * 2 + 1];
        uint32_t foreground = colours_[attribute & 0x0F];
        // With blinking on, bit 7 is not part of the colour: attribute 0x9F has background 1 then,
        // and 9 with blinking off.
        uint32_t background = colours_[screen.blink ? (attribute >> 4) & 0x07 : attribute >> 4];
        // Tested against the screen's width, not the visible one, so a pair cut by the terminal's
        // edge is still known as a pair. In the screen's last column a lead byte is shown by its
        // single-byte glyph.
        if (!lead_bytes_.empty() && is_lead_byte(character) && column + 1 < screen.columns) {
            char32_t glyph = pair_glyph(character, cells[column * 2 + 2]);
            if (glyph != 0) {
                bool fits = column + 1 < visible_columns;
                wanted_[column] = {fits ? glyph : U' ', fits ? foreground : any_colour, background,
                                   fits ? cell_kind::wide : cell_kind::narrow};
                // The tail takes the lead's colours; the trail byte's own attribute is not used.
                // Without the check on fits this would write past the end of wanted_.
                if (fits) wanted_[column + 1] = {0, foreground, background, cell_kind::wide_tail};
                column += 2;
                continue;
            }
            // A pair without a glyph uses up only its lead byte, as a blank; the next byte is then
            // judged on its own.
            wanted_[column++] = {U' ', any_colour, background, cell_kind::narrow};
            continue;
        }
        char32_t glyph = single_glyphs_[character];
        // Leaving the foreground out for blanks means that a change of it alone does not cause
        // them to be drawn again.
        wanted_[column++] = {glyph, shows_no_ink(glyph) ? any_colour : foreground, background,
                             cell_kind::narrow};
    }
}

void presenter::place_cursor(const text_screen& screen, int visible_columns, int visible_rows,
                             std::string& out) {
    bool visible = cursor_shape_visible(screen.cursor_shape) && screen.cursor_column < visible_columns &&
                   screen.cursor_row < visible_rows;
    if (!visible) {
        if (cursor_ != cursor_state::hidden) out += hide_cursor;
        cursor_ = cursor_state::hidden;
        return;
    }
    move_to(screen.cursor_column, screen.cursor_row,
            &shown_[static_cast<std::size_t>(screen.cursor_row) * terminal_columns_], out);
    int style = cursor_style(screen.cursor_shape);
    // After invalidate the style in force is 0, which cursor_style does not return, so the style
    // is sent again.
    if (style != cursor_style_) {
        out += "\x1b[";
        append_number(static_cast<unsigned>(style), out);
        out += " q";
        cursor_style_ = style;
    }
    // Shown only after the move and the style, so it does not appear at its old place or in its
    // old shape.
    if (cursor_ != cursor_state::shown) out += show_cursor;
    cursor_ = cursor_state::shown;
}

}  // namespace host::terminal

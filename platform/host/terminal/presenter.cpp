#include "platform/host/terminal/presenter.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/host/terminal/dos_characters.h"
#include "platform/host/terminal/palette_colours.h"
#include "platform/host/utf8.h"

namespace host::terminal {
namespace {

constexpr std::string_view begin_synchronized = "\x1b[?2026h";
constexpr std::string_view end_synchronized = "\x1b[?2026l";
constexpr std::string_view reset_pen = "\x1b[0m";
constexpr std::string_view erase_display = "\x1b[2J";
constexpr std::string_view erase_to_end_of_row = "\x1b[K";
constexpr std::string_view clear_screen = "\x1b[0m\x1b[2J";
constexpr std::string_view hide_cursor = "\x1b[?25l";
constexpr std::string_view show_cursor = "\x1b[?25h";

// DECSCUSR styles: steady block and steady underline.
constexpr int block_cursor = 2;
constexpr int underline_cursor = 4;

constexpr char32_t glyph_not_looked_up = 0xFFFFFFFF;

// A glyph that puts no ink on its cell: drawn in whatever foreground is
// in force.
bool shows_no_ink(char32_t glyph) {
    return glyph == U' ' || glyph == U'\u00A0';
}

// Runs of blanks from this long are erased rather than written: the erase
// and the step over it take as many bytes as ten spaces.
constexpr int shortest_erased_run = 11;

// Up to this many unchanged cells between two changed ones are sent again
// rather than stepped over: it costs no more than the step.
constexpr int longest_rewritten_gap = 3;

void append_number(unsigned value, std::string& out) {
    char digits[12];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0)
        out += digits[--n];
}

// A cursor that covers at least the lower half of the cell (its start line
// at most half its end line) is a block, as the tall cursor of overwrite
// mode is; a shorter one is the underline that a PC shows by default.
int cursor_style(uint16_t shape) {
    int start = (shape >> 8) & 0x1F;
    int end = shape & 0x1F;
    return start * 2 <= end ? block_cursor : underline_cursor;
}

}  // namespace

colour_depth colour_depth_for(const char* colorterm) {
    if (colorterm != nullptr &&
        (strcasecmp(colorterm, "truecolor") == 0 || strcasecmp(colorterm, "24bit") == 0))
        return colour_depth::direct;
    return colour_depth::sixteen;
}

presenter::presenter(colour_depth depth, std::vector<lead_byte_range> lead_bytes)
    : depth_(depth), lead_bytes_(std::move(lead_bytes)) {
    for (int b = 0; b < 256; ++b) {
        auto byte = static_cast<uint8_t>(b);
        single_glyphs_[b] = lead_bytes_.empty() ? cp437_glyph(byte) : single_byte_glyph_932(byte);
    }
    if (!lead_bytes_.empty()) pair_glyphs_.assign(0x10000, glyph_not_looked_up);
    set_terminal_size(smallest_columns, smallest_rows);
}

void presenter::set_terminal_size(int columns, int rows) {
    columns = std::max(columns, 1);
    rows = std::max(rows, 1);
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
    if (full_repaint_) start_repaint(screen, frame);
    int visible_columns = std::min<int>(screen.columns, terminal_columns_);
    int visible_rows = std::min<int>(screen.rows, terminal_rows_);
    std::size_t row_bytes = static_cast<std::size_t>(screen.columns) * 2;
    for (int row = 0; row < visible_rows; ++row) {
        const uint8_t* cells = screen.cells + row * row_bytes;
        uint8_t* drawn = &drawn_cells_[row * row_bytes];
        if (same_colours && std::memcmp(cells, drawn, row_bytes) == 0) continue;
        std::memcpy(drawn, cells, row_bytes);
        row_looks(screen, row, visible_columns);
        mark_dirty_row(row, visible_columns);
        draw_row(row, visible_columns, frame);
    }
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
    set_pen(any_colour, background, frame);
    frame += erase_display;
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
        if (counts[i] > counts[commonest]) commonest = i;
    }
    return colours_[commonest];
}

void presenter::take_palette(const text_screen& screen) {
    for (int i = 0; i < 16; ++i) {
        uint32_t rgb = ega_rgb(screen.palette[i]);
        colours_[i] = depth_ == colour_depth::direct ? rgb : nearest_terminal_colour(rgb);
    }
}

bool presenter::is_lead_byte(uint8_t byte) const {
    for (const lead_byte_range& range : lead_bytes_) {
        if (byte >= range.first && byte <= range.last) return true;
    }
    return false;
}

char32_t presenter::pair_glyph(uint8_t lead, uint8_t trail) {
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
        uint32_t background = colours_[screen.blink ? (attribute >> 4) & 0x07 : attribute >> 4];
        if (!lead_bytes_.empty() && is_lead_byte(character) && column + 1 < screen.columns) {
            char32_t glyph = pair_glyph(character, cells[column * 2 + 2]);
            if (glyph != 0) {
                bool fits = column + 1 < visible_columns;
                wanted_[column] = {fits ? glyph : U' ', fits ? foreground : any_colour, background,
                                   fits ? cell_kind::wide : cell_kind::narrow};
                if (fits) wanted_[column + 1] = {0, foreground, background, cell_kind::wide_tail};
                column += 2;
                continue;
            }
            wanted_[column++] = {U' ', any_colour, background, cell_kind::narrow};
            continue;
        }
        char32_t glyph = single_glyphs_[character];
        wanted_[column++] = {glyph, shows_no_ink(glyph) ? any_colour : foreground, background,
                             cell_kind::narrow};
    }
}

// A cell is drawn again when its look changed. Both halves of a wide
// character carry its kind, so a change to either half, or a narrow
// character replacing it, marks both: a terminal cannot redraw half a wide
// character.
void presenter::mark_dirty_row(int row, int visible_columns) {
    const look* shown = &shown_[static_cast<std::size_t>(row) * terminal_columns_];
    for (int column = 0; column < visible_columns; ++column)
        dirty_[column] = !(wanted_[column] == shown[column]);
}

void presenter::draw_row(int row, int visible_columns, std::string& frame) {
    look* shown = &shown_[static_cast<std::size_t>(row) * terminal_columns_];
    int erase_from = erasable_tail(visible_columns);
    for (int column = 0; column < visible_columns;) {
        if (column == erase_from) {
            erase_tail(row, column, shown, frame);
            return;
        }
        if (!dirty_[column] || wanted_[column].kind == cell_kind::wide_tail) {
            ++column;
            continue;
        }
        if (int blanks = blank_run(column, erase_from); blanks >= shortest_erased_run) {
            erase_run(row, column, blanks, shown, frame);
            column += blanks;
            continue;
        }
        move_to(column, row, shown, frame);
        const look& want = wanted_[column];
        set_pen(want.foreground, want.background, frame);
        append_utf8(want.glyph, frame);
        shown[column] = want;
        int width = want.kind == cell_kind::wide ? 2 : 1;
        if (width == 2) shown[column + 1] = wanted_[column + 1];
        column += width;
        cursor_column_ = column;
        // Past the last column the terminal's cursor is not where we count it.
        if (cursor_column_ >= terminal_columns_) position_known_ = false;
        // A terminal set up for East Asian text may draw the box pieces and
        // other symbols of ambiguous width two columns wide: on a
        // double-byte machine the next cell is found by its column.
        if (!lead_bytes_.empty() && want.kind == cell_kind::narrow && want.glyph >= 0x80)
            column_certain_ = false;
    }
}

// Where the row's last changed cells are a run of blanks of one background
// to the terminal's edge that an erase draws in fewer bytes than spaces:
// the first changed cell of that run; else past the row.
int presenter::erasable_tail(int visible_columns) const {
    if (visible_columns != terminal_columns_) return visible_columns;
    int start = visible_columns;
    while (start > 0) {
        const look& cell = wanted_[start - 1];
        if (cell.glyph != U' ' || cell.kind != cell_kind::narrow ||
            cell.background != wanted_[visible_columns - 1].background)
            break;
        --start;
    }
    int first_dirty = start;
    while (first_dirty < visible_columns && !dirty_[first_dirty])
        ++first_dirty;
    int last_dirty = visible_columns - 1;
    while (last_dirty >= first_dirty && !dirty_[last_dirty])
        --last_dirty;
    int spaces = last_dirty - first_dirty + 1;
    return spaces > static_cast<int>(erase_to_end_of_row.size()) ? first_dirty : visible_columns;
}

// The blanks of one background from column on, before end.
int presenter::blank_run(int column, int end) const {
    const look& first = wanted_[column];
    int run = 0;
    while (column + run < end) {
        const look& cell = wanted_[column + run];
        if (cell.glyph != U' ' || cell.kind != cell_kind::narrow || cell.background != first.background)
            break;
        ++run;
    }
    return run;
}

// Erasing characters leaves the cursor where it is; the step over them
// costs a move, which is why only a long run is erased.
void presenter::erase_run(int row, int column, int count, look* shown, std::string& frame) {
    move_to(column, row, shown, frame);
    set_pen(any_colour, wanted_[column].background, frame);
    frame += "\x1b[";
    append_number(static_cast<unsigned>(count), frame);
    frame += 'X';
    for (int c = column; c < column + count; ++c)
        shown[c] = wanted_[c];
}

void presenter::erase_tail(int row, int column, look* shown, std::string& frame) {
    move_to(column, row, shown, frame);
    set_pen(any_colour, wanted_[column].background, frame);
    frame += erase_to_end_of_row;
    for (int c = column; c < terminal_columns_; ++c)
        shown[c] = wanted_[c];
}

// The cursor goes to a cell by the shortest of the moves that get it there
// for certain: the absolute CUP, or a step up or down (CUU, CUD, or CR LF
// to the next row's start) followed by a step across (CR, CHA, CUF, CUB,
// or the few cells between sent again). Moves relative to a column that a
// glyph of ambiguous width may have shifted are not made.
void presenter::move_to(int column, int row, const look* shown_row, std::string& frame) {
    bool same_row = position_known_ && cursor_row_ == row;
    if (same_row && column_certain_ && cursor_column_ == column) return;
    std::string best;
    append_absolute_move(column, row, best);
    if (position_known_) {
        std::string step;
        int from_column = cursor_column_;
        bool certain = column_certain_;
        if (row == cursor_row_ + 1) {
            step = "\r\n";
            from_column = 0;
            certain = true;
        } else if (row != cursor_row_) {
            append_step(row - cursor_row_, 'B', 'A', step);
        }
        append_across(from_column, certain, column, same_row ? shown_row : nullptr, step);
        if (step.size() < best.size()) best = std::move(step);
        if (row == cursor_row_ + 1 && column != 0) {
            // Straight down keeps the column, when it is known.
            std::string down;
            append_step(1, 'B', 'A', down);
            append_across(cursor_column_, column_certain_, column, nullptr, down);
            if (down.size() < best.size()) best = std::move(down);
        }
    }
    frame += best;
    position_known_ = true;
    column_certain_ = true;
    cursor_row_ = row;
    cursor_column_ = column;
}

void presenter::append_absolute_move(int column, int row, std::string& out) {
    out += "\x1b[";
    append_number(static_cast<unsigned>(row + 1), out);
    if (column > 0) {
        out += ';';
        append_number(static_cast<unsigned>(column + 1), out);
    }
    out += 'H';
}

// CSI n forward, or back for a negative count; a count of one is implied.
void presenter::append_step(int count, char forward, char back, std::string& out) {
    out += "\x1b[";
    int size = count < 0 ? -count : count;
    if (size > 1) append_number(static_cast<unsigned>(size), out);
    out += count < 0 ? back : forward;
}

// From from_column to column along the cursor's row: the shortest of CR
// (to the row's start), CHA, CR and CUF, or (from a column known for
// certain) CUF, CUB, or the gap's own characters when shown_row is the
// cursor's row and they are plain ones in the pen in force.
void presenter::append_across(int from_column, bool certain, int column, const look* shown_row,
                              std::string& out) const {
    if (certain && from_column == column) return;
    std::string best = "\x1b[";
    append_number(static_cast<unsigned>(column + 1), best);
    best += 'G';
    auto consider = [&best](std::string candidate) {
        if (candidate.size() < best.size()) best = std::move(candidate);
    };
    std::string from_start = "\r";
    if (column > 0) append_step(column, 'C', 'D', from_start);
    consider(std::move(from_start));
    if (certain) {
        std::string relative;
        append_step(column - from_column, 'C', 'D', relative);
        consider(std::move(relative));
        if (shown_row != nullptr && column > from_column && plain_gap(from_column, column, shown_row)) {
            std::string gap;
            for (int c = from_column; c < column; ++c)
                gap += static_cast<char>(shown_row[c].glyph);
            consider(std::move(gap));
        }
    }
    out += best;
}

// The cells from..to of the cursor's row come out as they are shown when
// sent again with the pen in force: narrow ASCII glyphs in its colours.
bool presenter::plain_gap(int from, int to, const look* shown_row) const {
    if (to - from > longest_rewritten_gap || !pen_known_) return false;
    for (int c = from; c < to; ++c) {
        const look& cell = shown_row[c];
        if (cell.kind != cell_kind::narrow || cell.glyph >= 0x80 ||
            (cell.foreground != pen_foreground_ && cell.foreground != any_colour) ||
            cell.background != pen_background_)
            return false;
    }
    return true;
}

// A foreground of any_colour keeps whatever foreground is in force.
void presenter::set_pen(uint32_t foreground, uint32_t background, std::string& frame) {
    bool new_foreground = foreground != any_colour && (!pen_known_ || foreground != pen_foreground_);
    bool new_background = !pen_known_ || background != pen_background_;
    if (!new_foreground && !new_background) return;
    frame += "\x1b[";
    if (new_foreground) append_colour(true, foreground, frame);
    if (new_foreground && new_background) frame += ';';
    if (new_background) append_colour(false, background, frame);
    frame += 'm';
    if (!pen_known_) pen_foreground_ = any_colour;
    pen_known_ = true;
    if (new_foreground) pen_foreground_ = foreground;
    pen_background_ = background;
}

void presenter::append_colour(bool foreground, uint32_t colour, std::string& frame) const {
    if (depth_ == colour_depth::direct) {
        frame += foreground ? "38;2;" : "48;2;";
        append_number((colour >> 16) & 0xFF, frame);
        frame += ';';
        append_number((colour >> 8) & 0xFF, frame);
        frame += ';';
        append_number(colour & 0xFF, frame);
        return;
    }
    unsigned base = foreground ? 30 : 40;
    append_number(colour < 8 ? base + colour : base + 60 + (colour - 8), frame);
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
    if (style != cursor_style_) {
        out += "\x1b[";
        append_number(static_cast<unsigned>(style), out);
        out += " q";
        cursor_style_ = style;
    }
    if (cursor_ != cursor_state::shown) out += show_cursor;
    cursor_ = cursor_state::shown;
}

}  // namespace host::terminal

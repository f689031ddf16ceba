// The cursor-motion choice: the shortest of the moves that put the
// terminal's cursor on a cell for certain.
#include "platform/host/terminal/presenter.h"

#include <utility>

#include "platform/host/terminal/decimal_parameter.h"

namespace host::terminal {
namespace {

// Up to this many unchanged cells between two changed ones are sent again
// rather than stepped over: it costs no more than the step.
constexpr int longest_rewritten_gap = 3;

}  // namespace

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

}  // namespace host::terminal

// The cell diff: which cells of a row changed since the terminal last
// showed them, and the fewest bytes that draw them (erasing long runs of
// blanks rather than writing them).
#include "platform/host/terminal/presenter.h"

#include "platform/host/terminal/decimal_parameter.h"
#include "platform/host/utf8.h"

namespace host::terminal {
namespace {

constexpr std::string_view erase_to_end_of_row = "\x1b[K";

// Runs of blanks from this long are erased rather than written: the erase
// and the step over it take as many bytes as ten spaces.
constexpr int shortest_erased_run = 11;

}  // namespace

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

}  // namespace host::terminal

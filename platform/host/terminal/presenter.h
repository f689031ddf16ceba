// The PC's text screen drawn on a terminal: each frame sends only the cells
// that differ from what the terminal shows, with the palette's colours, the
// glyphs of the machine's code page, and the cursor's place, shape and
// visibility. No curses: the escape sequences are the ones every
// xterm-compatible terminal understands.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/pc_machine.h"

namespace host::terminal {

// 24-bit colour where the terminal says it has it (COLORTERM "truecolor"
// or "24bit"), else the 16 colours every colour terminal has.
enum class colour_depth : uint8_t { direct, sixteen };
colour_depth colour_depth_for(const char* colorterm);

struct lead_byte_range {
    uint8_t first, last;
};

class presenter {
public:
    static constexpr int smallest_columns = 80;
    static constexpr int smallest_rows = 25;
    static constexpr std::string_view too_small_notice = "TORV needs a terminal of at least 80 x 25";

    // lead_bytes empty: a single-byte machine (code page 437). Otherwise the
    // DBCS table's ranges; a lead and a trail byte show as one wide
    // character.
    presenter(colour_depth depth, std::vector<lead_byte_range> lead_bytes);

    void set_terminal_size(int columns, int rows);
    // The terminal shows something else now (it was just taken, or handed
    // back and taken again): the next frame draws everything.
    void invalidate();
    bool repaint_pending() const { return full_repaint_; }
    // The notice is shown instead of the screen.
    bool terminal_too_small() const {
        return terminal_columns_ < smallest_columns || terminal_rows_ < smallest_rows;
    }

    // Appends to out what makes the terminal show screen. Only cells that
    // fit the terminal are drawn; a terminal smaller than 80 x 25 shows a
    // notice instead until it is large enough again.
    void render(const text_screen& screen, std::string& out);

private:
    enum class cell_kind : uint8_t { narrow, wide, wide_tail, unknown };
    struct look {
        char32_t glyph;
        uint32_t foreground, background;
        cell_kind kind;
        bool operator==(const look&) const = default;
    };
    enum class cursor_state : uint8_t { unknown, hidden, shown };
    // The foreground of a cell that shows no ink, and of a pen whose
    // foreground is not known: no colour a palette gives.
    static constexpr uint32_t any_colour = 0xFFFFFFFF;

    void render_notice(std::string& out);
    void start_repaint(const text_screen& screen, std::string& frame);
    uint32_t commonest_background(const text_screen& screen) const;
    int erasable_tail(int visible_columns) const;
    int blank_run(int column, int end) const;
    void erase_run(int row, int column, int count, look* shown, std::string& frame);
    void erase_tail(int row, int column, look* shown, std::string& frame);
    void take_palette(const text_screen& screen);
    void row_looks(const text_screen& screen, int row, int visible_columns);
    void mark_dirty_row(int row, int visible_columns);
    void draw_row(int row, int visible_columns, std::string& frame);
    void place_cursor(const text_screen& screen, int visible_columns, int visible_rows, std::string& out);
    void move_to(int column, int row, const look* shown_row, std::string& frame);
    static void append_absolute_move(int column, int row, std::string& out);
    static void append_step(int count, char forward, char back, std::string& out);
    void append_across(int from_column, bool certain, int column, const look* shown_row,
                       std::string& out) const;
    bool plain_gap(int from, int to, const look* shown_row) const;
    void set_pen(uint32_t foreground, uint32_t background, std::string& frame);
    void append_colour(bool foreground, uint32_t colour, std::string& frame) const;
    bool is_lead_byte(uint8_t byte) const;
    char32_t pair_glyph(uint8_t lead, uint8_t trail);

    colour_depth depth_;
    std::vector<lead_byte_range> lead_bytes_;
    char32_t single_glyphs_[256];
    std::vector<char32_t> pair_glyphs_;  // by lead << 8 | trail, filled as met

    int terminal_columns_ = smallest_columns;
    int terminal_rows_ = smallest_rows;
    uint16_t screen_columns_ = 0, screen_rows_ = 0;
    bool full_repaint_ = true;
    bool showing_notice_ = false;

    // What the terminal shows, cell by cell (terminal geometry).
    std::vector<look> shown_;
    std::vector<look> wanted_;    // one row
    std::vector<uint8_t> dirty_;  // one row
    // The cell buffer, palette and blinking as last drawn (screen geometry).
    std::vector<uint8_t> drawn_cells_;
    uint8_t drawn_palette_[17] = {};
    bool drawn_blink_ = false;
    uint32_t colours_[16] = {};

    bool pen_known_ = false;
    uint32_t pen_foreground_ = 0, pen_background_ = 0;
    bool position_known_ = false;
    bool column_certain_ = true;  // no glyph of ambiguous width since the last move
    int cursor_column_ = 0, cursor_row_ = 0;
    cursor_state cursor_ = cursor_state::unknown;
    int cursor_style_ = 0;  // the DECSCUSR value in force; 0 unknown
};

}  // namespace host::terminal

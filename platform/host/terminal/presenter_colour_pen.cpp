// The colour pen: the palette's colours at the terminal's depth, and the
// SGR that changes only what the next cells need.
#include "platform/host/terminal/presenter.h"

#include <strings.h>

#include "platform/host/terminal/decimal_parameter.h"
#include "platform/host/terminal/palette_colours.h"

namespace host::terminal {

// Case is ignored; a null pointer or any other text gives the sixteen colours.
colour_depth colour_depth_for(const char* colorterm) {
    if (colorterm != nullptr &&
        (strcasecmp(colorterm, "truecolor") == 0 || strcasecmp(colorterm, "24bit") == 0))
        return colour_depth::direct;
    return colour_depth::sixteen;
}

void presenter::take_palette(const text_screen& screen) {
    for (int i = 0; i < 16; ++i) {
        uint32_t rgb = ega_rgb(screen.palette[i]);
        // An entry is 0xRRGGBB at direct depth but a terminal colour number from 0 to 15
        // otherwise; append_colour reads it by the same depth_.
        colours_[i] = depth_ == colour_depth::direct ? rgb : nearest_terminal_colour(rgb);
    }
}

// A foreground of any_colour keeps whatever foreground is in force.
void presenter::set_pen(uint32_t foreground, uint32_t background, std::string& frame) {
    // An unknown pen forces the background out, but a foreground only when the cell needs one.
    bool new_foreground = foreground != any_colour && (!pen_known_ || foreground != pen_foreground_);
    bool new_background = !pen_known_ || background != pen_background_;
    if (!new_foreground && !new_background) return;
    frame += "\x1b[";
    if (new_foreground) append_colour(true, foreground, frame);
    if (new_foreground && new_background) frame += ';';
    if (new_background) append_colour(false, background, frame);
    frame += 'm';
    // If only the background was sent, the foreground in force is still unknown. any_colour equals
    // no palette colour, so the next cell with ink sends its own.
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
    // Colours 8 to 15 use the bright codes: 12 gives 30 + 60 + 4 = 94 as foreground and 104 as
    // background.
    unsigned base = foreground ? 30 : 40;
    append_number(colour < 8 ? base + colour : base + 60 + (colour - 8), frame);
}

}  // namespace host::terminal

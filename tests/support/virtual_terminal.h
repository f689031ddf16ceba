// A terminal emulator in memory (libvterm): what a real terminal would show
// after our output, cell by cell, with colours and the cursor.
#pragma once

#ifdef TORV_HAVE_VTERM

#include <vterm.h>

#include <cstdint>
#include <functional>
#include <string>

// Wraps a libvterm instance that parses output bytes into a grid of cells. feed() drives it:
// during the call libvterm runs the static callbacks, which recover the object from their user
// pointer, update the public cursor and bell fields, and pass answers to reply. The other methods
// read the grid as it then stands. Copying is barred because libvterm holds this object's address
// and the destructor frees the instance.
class virtual_terminal {
public:
    virtual_terminal(int columns, int rows) : vt_(vterm_new(rows, columns)), columns_(columns) {
        vterm_set_utf8(vt_, 1);
        screen_ = vterm_obtain_screen(vt_);
        // Static because libvterm keeps the pointer and does not copy the table.
        static const VTermScreenCallbacks callbacks = {
            .damage = nullptr,
            .moverect = nullptr,
            .movecursor = nullptr,
            .settermprop = &virtual_terminal::on_property,
            .bell = &virtual_terminal::on_bell,
            .resize = nullptr,
            .sb_pushline = nullptr,
            .sb_popline = nullptr,
        };
        vterm_screen_set_callbacks(screen_, &callbacks, this);
        // Gives the screen a second buffer, so that a switch to the alternate screen leaves the
        // normal one's cells intact.
        vterm_screen_enable_altscreen(screen_, 1);
        vterm_screen_reset(screen_, 1);
        vterm_output_set_callback(vt_, &virtual_terminal::on_output, this);
    }
    ~virtual_terminal() { vterm_free(vt_); }
    virtual_terminal(const virtual_terminal&) = delete;
    virtual_terminal& operator=(const virtual_terminal&) = delete;

    // Where the terminal's own answers (to queries) go.
    std::function<void(const char*, size_t)> reply;

    void feed(const char* bytes, size_t length) {
        vterm_input_write(vt_, bytes, length);
        vterm_screen_flush_damage(screen_);
    }
    void feed(const std::string& bytes) { feed(bytes.data(), bytes.size()); }
    void resize(int columns, int rows) {
        // Must follow the new width, since row_text() runs up to it.
        columns_ = columns;
        vterm_set_size(vt_, rows, columns);
    }

    int columns() const { return columns_; }
    VTermScreenCell cell(int column, int row) const {
        VTermScreenCell c;
        vterm_screen_get_cell(screen_, VTermPos{row, column}, &c);
        return c;
    }
    uint32_t rgb(VTermColor colour) const {
        // Converts in place, which is why colour is taken by value; palette colours become RGB
        // too. Red 255, green 128 and blue 0 then pack to 0xFF8000.
        vterm_screen_convert_color_to_rgb(screen_, &colour);
        return uint32_t{colour.rgb.red} << 16 | uint32_t{colour.rgb.green} << 8 | colour.rgb.blue;
    }
    uint32_t foreground(int column, int row) const { return rgb(cell(column, row).fg); }
    uint32_t background(int column, int row) const { return rgb(cell(column, row).bg); }
    VTermPos cursor() const {
        VTermPos pos;
        vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
        return pos;
    }
    // The row as ASCII; blanks for empty cells, "?" beyond ASCII.
    std::string row_text(int row) const {
        std::string text;
        for (int c = 0; c < columns_; ++c) {
            uint32_t ch = cell(c, row).chars[0];
            text += ch == 0 ? ' ' : ch < 0x80 ? static_cast<char>(ch) : '?';
        }
        return text;
    }

    bool cursor_visible = true;
    int cursor_shape = 0;
    int bells = 0;

private:
    static int on_property(VTermProp property, VTermValue* value, void* user) {
        auto* self = static_cast<virtual_terminal*>(user);
        if (property == VTERM_PROP_CURSORVISIBLE) self->cursor_visible = value->boolean != 0;
        if (property == VTERM_PROP_CURSORSHAPE) self->cursor_shape = value->number;
        return 1;
    }
    static int on_bell(void* user) {
        ++static_cast<virtual_terminal*>(user)->bells;
        return 1;
    }
    static void on_output(const char* bytes, size_t length, void* user) {
        auto* self = static_cast<virtual_terminal*>(user);
        // Without a reply set the answer is dropped; calling an empty std::function would throw.
        if (self->reply) self->reply(bytes, length);
    }

    VTerm* vt_;
    VTermScreen* screen_;
    int columns_;
};

#endif

// The PC shown in the terminal the program was started in: the text buffer
// drawn by the presenter on the alternate screen, the terminal's bytes
// decoded into the BIOS keyboard buffer, and the user's own screen whenever
// the program has handed it back.
#include "platform/host/terminal/terminal_front_end.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/dos.h"
#include "platform/host/dos/naming/code_page.h"
#include "platform/host/pc_machine.h"
#include "platform/host/terminal/dos_characters.h"
#include "platform/host/terminal/key_decoder.h"
#include "platform/host/terminal/presenter.h"
#include "platform/host/terminal/terminal_device.h"
#include "platform/host/utf8.h"

namespace host {
namespace {

namespace device = terminal::device;

// Input beyond this many decoded keys stays in the terminal until the
// program has taken some: a huge paste does not pile up here.
constexpr std::size_t most_queued_keys = 4096;
constexpr uint16_t fallback_columns = 80, fallback_rows = 25;
// While the program works (copies, searches, reads the clock) what it wrote
// is shown at most this often: often enough to follow a percentage, rarely
// enough that drawing costs the work nothing worth measuring.
constexpr uint64_t frame_interval_ms = 50;

std::vector<terminal::lead_byte_range> lead_byte_ranges() {
    std::vector<terminal::lead_byte_range> ranges;
    const uint8_t* table = dos_get_dbcs_table();
    for (int i = 0; table != nullptr && i < 16 && (table[0] != 0 || table[1] != 0); ++i, table += 2)
        ranges.push_back({table[0], table[1]});
    return ranges;
}

class terminal_front_end final : public front_end {
public:
    terminal_front_end()
        : presenter_(terminal::colour_depth_for(std::getenv("COLORTERM")), lead_byte_ranges()),
          double_byte_(!lead_byte_ranges().empty()) {
        take_terminal_size();
    }

    void screen_size(uint16_t& columns, uint16_t& rows) override {
        if (!device::size(columns, rows)) {
            columns = fallback_columns;
            rows = fallback_rows;
        }
    }

    void pump_input() override { take_input(false); }
    // A program at work looks for a key and the shift state between any two
    // steps (a tree walk, between every two entries): those looks ask the
    // terminal at most once a millisecond after one of them found nothing,
    // which no one typing can tell; a wait asks at once.
    void look_for_keys() override { take_input(true); }

    void discard_input() override {
        // Everything the terminal holds now goes, a lone Esc whose pause is
        // over among it, but the modifier keys in it still count.
        do {
            decoder_.drop_keys();
        } while (read_input() != read_result::nothing);
        decoder_.expire(device::now_ms());
        decoder_.drop_keys();
        set_held_shift_flags(decoder_.held_shift_flags());
    }

    // Wakes for a key, for the program's clock to show the next second, for
    // the end of an Esc's pause, and for a resize or a continue.
    void idle() override {
        present_all();
        if (decoder_.has_keys() && !key_buffer_full()) return;
        int timeout = device::milliseconds_to_next_second();
        int escape_wait = decoder_.milliseconds_to_deadline(device::now_ms());
        if (escape_wait >= 0) timeout = std::min(timeout, escape_wait);
        if (timeout > 0) device::wait_for_input(timeout);
        last_empty_look_ms_ = no_look;
    }

    void present() override { show(false); }

    void activity() override { present_if_due(); }
    void host_call() override { present_if_due(); }

    void bell() override { bell_pending_ = true; }

    void console_output(uint8_t character) override {
        if (owned_) {
            teletype_output(character);
            return;
        }
        write_on_user_screen(character);
    }

    void sleep_microseconds(uint32_t microseconds) override {
        present();
        device::sleep_microseconds(microseconds);
    }

    void suspend() override {
        hand_terminal_back();
        suspended_ = true;
    }

    void resume() override {
        device::raw_mode();
        suspended_ = false;
        decoder_.reset();
        take_terminal_size();
        pending_ += device::after_program;
        // The user's screen stays until the program draws again: what DOS
        // writes on the console meanwhile ("Hit any Key") belongs on it.
        handed_back_cells_.assign(std::begin(screen.cells), std::end(screen.cells));
    }

    void shutdown(uint8_t) override { hand_terminal_back(); }

private:
    void take_input(bool may_take_the_last_look) {
        // A look at work (between two entries of a tree walk, say) shows
        // its frame once the last one is an interval old, as any host call
        // does; a look that may wait shows it at once.
        if (may_take_the_last_look)
            present_if_due();
        else
            present();
        const uint64_t now = device::now_ms();
        if (!may_take_the_last_look || now != last_empty_look_ms_) {
            const read_result read = read_input();
            if (may_take_the_last_look && read == read_result::nothing) last_empty_look_ms_ = now;
            // A lone Esc is told from a sequence by the pause after it, and
            // there is no pause while the terminal still holds input (nor
            // where it was not asked).
            if (read != read_result::some) decoder_.expire(now);
        }
        set_held_shift_flags(decoder_.held_shift_flags());
        if (decoder_.take_refused_paste()) bell_pending_ = true;
        if (owned_ && presenter_.terminal_too_small()) drop_keys_unseen();
        while (decoder_.has_keys() && !key_buffer_full()) {
            key_stroke stroke = decoder_.take_key();
            key_buffer_push(stroke.word, stroke.shift_flags);
        }
    }

    // nothing: the terminal had nothing to read; all: it had, and has no
    // more; some: reading stopped at the queue's limit with more to come.
    enum class read_result : uint8_t { nothing, all, some };

    read_result read_input() {
        bool read = false;
        decoder_.set_paste_room(paste_room());
        while (decoder_.queued_keys() < most_queued_keys) {
            input_.clear();
            device::input result = device::read_available(input_);
            if (result == device::input::hang_up) device::hang_up();
            if (result == device::input::none) return read ? read_result::all : read_result::nothing;
            decoder_.feed(input_, device::now_ms());
            read = true;
        }
        return read_result::some;
    }

    // A paste is text for a prompt: only while the program shows the text
    // cursor, and no more than the rest of the cursor's row holds.
    int paste_room() const {
        if (!owned_ || presenter_.terminal_too_small() || !cursor_shape_visible(screen.cursor_shape))
            return 0;
        return screen.columns - screen.cursor_column;
    }

    // The panel is hidden behind the notice of a terminal too small: a key
    // typed blind is not obeyed.
    void drop_keys_unseen() {
        if (!decoder_.has_keys()) return;
        while (decoder_.has_keys())
            decoder_.take_key();
        bell_pending_ = true;
    }

    void take_signals() {
        bool given_back = device::take_screen_given_back_by_stop();
        if (device::take_continued() && !suspended_) {
            device::raw_mode();
            if (owned_) {
                // The keyboard modes are pushed again only after they were
                // popped: a stop the program never saw left them in force.
                if (given_back) device::write_all(device::take_screen);
                presenter_.invalidate();
            }
        }
        if (device::take_resized()) take_terminal_size();
    }

    void take_terminal_size() {
        uint16_t columns, rows;
        screen_size(columns, rows);
        presenter_.set_terminal_size(columns, rows);
    }

    // One frame, in one write: console text for the user's screen, the
    // screen taken when the program has drawn something, the changed cells,
    // the bell. With everything set every cell is compared, also when no
    // change was noted.
    void show(bool everything) {
        take_signals();
        std::string out;
        out.swap(pending_);
        if (!owned_ && !suspended_ && screen.refresh_noted && program_has_drawn()) take_screen(out);
        if (owned_ &&
            (everything || screen.refresh_noted || screen.cursor_changed || presenter_.repaint_pending()))
            presenter_.render(screen, out);
        screen.refresh_noted = screen.cursor_changed = false;
        if (bell_pending_) out += '\a';
        bell_pending_ = false;
        if (out.empty()) return;
        device::write_all(out);
        last_frame_ms_ = device::now_ms();
    }
    void present_all() { show(true); }

    // A frame in the middle of the program's work, once the last one is a
    // frame interval old; nothing at all while the screen has not changed.
    // A copy's percentage waits up to an interval for its frame, and every
    // host call of that time looks at the clock: the tick's clock is
    // plenty for an interval of many ticks. It is never ahead of the fine
    // one the last frame was stamped by, so no frame comes early.
    void present_if_due() {
        if (!screen.refresh_noted && !screen.cursor_changed) return;
        if (device::coarse_now_ms() < last_frame_ms_ + frame_interval_ms) return;
        show(false);
    }

    bool program_has_drawn() const {
        if (handed_back_cells_.empty())
            return std::any_of(std::begin(screen.cells), std::end(screen.cells),
                               [](uint8_t c) { return c != 0; });
        return std::memcmp(handed_back_cells_.data(), screen.cells, handed_back_cells_.size()) != 0;
    }

    void take_screen(std::string& out) {
        out += device::take_screen;
        if (!keyboard_asked_) out += device::ask_keyboard;
        keyboard_asked_ = true;
        owned_ = true;
        device::note_screen_taken(true);
        presenter_.invalidate();
    }

    // The user's screen and modes, with what was still to be written.
    void hand_terminal_back() {
        std::string out;
        out.swap(pending_);
        if (owned_) out += device::give_back_screen;
        if (bell_pending_) out += '\a';
        bell_pending_ = false;
        owned_ = false;
        device::note_screen_taken(false);
        device::write_all(out);
        device::user_mode();
    }

    // DOS console output while the user's screen is shown: code page text as
    // UTF-8, the controls as they are.
    void write_on_user_screen(uint8_t character) {
        if (lead_byte_ != 0) {
            char32_t glyph = terminal::double_byte_glyph(lead_byte_, character);
            lead_byte_ = 0;
            if (glyph != 0) {
                append_utf8(glyph, pending_);
                return;
            }
        }
        switch (character) {
            case 0x07:
                bell_pending_ = true;
                return;
            case '\b':
            case '\t':
            case '\n':
            case '\r':
                pending_ += static_cast<char>(character);
                return;
            default:
                break;
        }
        if (double_byte_ && dos::is_lead_byte(character)) {
            lead_byte_ = character;
            return;
        }
        append_utf8(
            double_byte_ ? terminal::single_byte_glyph_932(character) : terminal::cp437_glyph(character),
            pending_);
    }

    terminal::key_decoder decoder_;
    terminal::presenter presenter_;
    bool double_byte_;
    bool owned_ = false;
    bool suspended_ = false;
    bool keyboard_asked_ = false;
    bool bell_pending_ = false;
    uint8_t lead_byte_ = 0;
    // The first frame's interval runs from the start: a program that draws
    // its first screen within it sends that screen in one write, the
    // terminal's start sequences with it.
    uint64_t last_frame_ms_ = device::now_ms();
    static constexpr uint64_t no_look = ~uint64_t{0};
    uint64_t last_empty_look_ms_ = no_look;
    std::string pending_;
    std::string input_;
    // The cell buffer as it was when the program last had no screen: a
    // change to it means the program draws again. Empty until the program
    // first gives the screen up (the cells are all blank before it draws):
    // a copy of the largest screen is more than the whole first screen
    // costs otherwise.
    std::vector<uint8_t> handed_back_cells_;
};

}  // namespace

bool start_terminal_front_end(std::string& error) {
    if (!terminal::device::open(error)) return false;
    static terminal_front_end front;
    set_front_end(&front);
    return true;
}

}  // namespace host

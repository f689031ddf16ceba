// The built TORV.EXE driven as a user drives it, in a real terminal: either
// a tmux pane (the keys as legacy escape sequences, the screen as tmux
// captures it) or a pseudo-terminal that speaks the kitty keyboard protocol
// (every key pressed and released, Shift as a key of its own, the screen
// as a terminal emulator in memory shows it). The same steps run on both.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

enum class pc_key {
    up,
    down,
    left,
    right,
    home,
    end,
    page_up,
    page_down,
    enter,
    esc,
    space,
    tab,
    backspace,
    del,
    f1,
    f2,
    f3,
    f4,
    f5,
    f6,
    f7,
    f8,
    f9,
    f10,
    f11,
    f12,
};

struct terminal_launch {
    int columns = 80;
    int rows = 25;
    std::string directory;                                         // the start directory
    std::vector<std::pair<std::string, std::string>> environment;  // set for TORV.EXE
    std::string program = TORV_EXE_PATH;                           // which build of it
    // Run in the terminal's child instead of program (the pseudo-terminal
    // only): the program in-process, with the host's fault seams at hand.
    std::function<void()> body;
};

class terminal_driver {
public:
    virtual ~terminal_driver() = default;
    // Why this terminal cannot run here (tmux or libvterm missing), or
    // empty.
    virtual std::string missing() const = 0;
    virtual bool start(const terminal_launch& launch) = 0;
    virtual void key(pc_key k, bool shift = false) = 0;
    // Printable ASCII as typed on a US keyboard (Shift for capitals and the
    // shifted signs), or UTF-8 text as an input method sends it.
    virtual void type(std::string_view text) = 0;
    // Shift pressed or let go alone; false where the terminal cannot tell.
    virtual bool shift_alone(bool down) = 0;
    // The screen, one UTF-8 string a row.
    virtual std::vector<std::string> rows() = 0;
    // Waits for TORV's end: its exit code, or -1 when it did not exit by
    // itself in time.
    virtual int exit_code(int seconds) = 0;
    // After the end: the terminal as it was before TORV (modes, normal
    // screen); the differences, or empty.
    virtual std::string left_changed() = 0;
    virtual const char* name() const = 0;

    // The screen as one text, rows separated by newlines.
    std::string screen();
    bool shows(std::string_view text);
    // Waits up to seconds until the screen shows text.
    bool wait_for(std::string_view text, int seconds = 20);
    // Waits until the screen has not changed for quiet_ms.
    void settle(int quiet_ms = 200);

    // The line above the list that names the entry under the bar.
    std::string file_line();
    // Down until the bar stands on the entry shown as name.
    bool bar_onto(const std::string& name);
    // Waits until the screen shows shown, types typed (if any) and Enter.
    bool answer(const std::string& shown, const std::string& typed = "");
};

// A tmux pane and what only tmux reports of it: which screen it shows, the
// cursor, and the normal screen's text behind the alternate one.
class tmux_pane_driver : public terminal_driver {
public:
    // A format of the pane as tmux expands it ("#{alternate_on}").
    virtual std::string pane(const std::string& format) = 0;
    // The normal screen, one text, whichever screen the pane shows.
    virtual std::string normal_screen() = 0;
    // Waits up to seconds until the format reads value.
    bool wait_for_pane(const std::string& format, const std::string& value, int seconds = 10);
};

std::unique_ptr<tmux_pane_driver> make_tmux_driver();
std::unique_ptr<terminal_driver> make_kitty_driver();

// Waits up to seconds until condition holds; whether it came to.
bool wait_until(const std::function<bool()>& condition, int seconds = 20);
// Waits until a file is there (or, with present false, gone).
bool wait_for_file(const std::filesystem::path& path, int seconds = 20, bool present = true);

/*
 * Drives a program in a terminal through one interface with two backends. One issues tmux commands
 * and reads what they print; the other writes key bytes to a pty_session and feeds the program's
 * output to a virtual_terminal. The second needs TORV_HAVE_VTERM; otherwise a stub takes its place
 * and says why it cannot run. The waiting helpers poll through rows(), key() and type(), so they
 * serve both. start() must have succeeded before keys are sent or the screen is read.
 */
#include "terminal_driver.h"

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <thread>

#include "pty_session.h"
#include "shell_command.h"
#include "virtual_terminal.h"

namespace {

using clock_type = std::chrono::steady_clock;

void pause_ms(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// --- tmux: legacy key sequences ---------------------------------------------

const char* tmux_key_name(pc_key k) {
    // Indexed by the value of pc_key, so the order must follow the enum: PPage stands at 6 for
    // page_up, DC at 13 for del.
    static const char* const names[] = {"Up",    "Down",  "Left",   "Right", "Home", "End",    "PPage",
                                        "NPage", "Enter", "Escape", "Space", "Tab",  "BSpace", "DC",
                                        "F1",    "F2",    "F3",     "F4",    "F5",   "F6",     "F7",
                                        "F8",    "F9",    "F10",    "F11",   "F12"};
    return names[static_cast<int>(k)];
}

// Each action is a separate tmux command sent to a server of this driver's own; the object keeps
// the command prefix to reach it and the socket path to remove it.
class tmux_driver : public tmux_pane_driver {
public:
    // The server goes, and its socket with it: tmux leaves the file behind.
    ~tmux_driver() override {
        if (!started_) return;
        run_shell(tmux_ + "kill-server 2>/dev/null");
        if (!socket_.empty()) unlink(socket_.c_str());
    }
    std::string missing() const override {
        return run_shell("command -v tmux").empty() ? "tmux is not installed" : "";
    }
    const char* name() const override { return "tmux"; }

    bool start(const terminal_launch& launch) override {
        if (launch.body) return false;  // tmux runs programs, not functions
        // The process id keeps test processes apart and the counter keeps drivers within one
        // process apart. With /dev/null as its configuration, tmux ignores the user's settings.
        tmux_ = "tmux -u -L torv-driver-" + std::to_string(getpid()) + "-" + std::to_string(++servers_) +
                " -f /dev/null ";
        std::string command = "cd " + shell_quoted(launch.directory) + " && env";
        for (const auto& [name, value] : launch.environment)
            command += " " + shell_quoted(name + "=" + value);
        // tmux 3.3 loses a pane's exit status when the pane's terminal
        // closes before it has reaped the process: a sleeper that ignores
        // the hang-up keeps the terminal open a moment longer.
        command += " " + shell_quoted(launch.program) + "; status=$?; (trap '' HUP; sleep 1) & exit $status";
        // The command line is quoted again as a whole, because the shell that starts tmux must
        // pass it on as one word. The escaped semicolon reaches tmux as its own separator, so the
        // same call sets remain-on-exit, which keeps the ended pane for exit_code() to ask about.
        run_shell(tmux_ + "new-session -d -s torv -x " + std::to_string(launch.columns) + " -y " +
                  std::to_string(launch.rows) + " " + shell_quoted(command) +
                  " \\; set-option -w -t torv remain-on-exit on");
        // Set before the pane is checked, so that the destructor stops the server even when
        // start() returns false.
        started_ = true;
        socket_ = pane("#{socket_path}");
        return pane("#{pane_id}").size() > 0;
    }
    void key(pc_key k, bool shift) override {
        run_shell(tmux_ + "send-keys -t torv " + (shift ? "S-" : "") + tmux_key_name(k));
    }
    void type(std::string_view text) override {
        // With -l the text is sent literally, so a word such as Enter is not taken for a key name.
        run_shell(tmux_ + "send-keys -t torv -l " + shell_quoted(std::string(text)));
    }
    bool shift_alone(bool) override { return false; }
    std::vector<std::string> rows() override {
        std::vector<std::string> lines;
        std::string text = run_shell(tmux_ + "capture-pane -p -t torv");
        std::size_t at = 0;
        // run_shell() has dropped the trailing newlines, so blank rows at the bottom of the pane
        // are absent from the result. An empty capture still gives one empty row: 0 <= 0 holds
        // once, then at is 1.
        while (at <= text.size()) {
            std::size_t end = text.find('\n', at);
            if (end == std::string::npos) end = text.size();
            lines.push_back(text.substr(at, end - at));
            at = end + 1;
        }
        return lines;
    }
    int exit_code(int seconds) override {
        const auto end = clock_type::now() + std::chrono::seconds(seconds);
        while (pane("#{pane_dead}") != "1") {
            if (clock_type::now() > end) return -1;
            pause_ms(50);
        }
        return std::atoi(pane("#{pane_dead_status}").c_str());
    }
    std::string left_changed() override {
        return pane("#{alternate_on}") == "0" ? "" : "the pane is still on the alternate screen";
    }
    std::string pane(const std::string& format) override {
        return run_shell(tmux_ + "display-message -p -t torv " + shell_quoted(format));
    }
    std::string normal_screen() override { return run_shell(tmux_ + "capture-pane -a -p -t torv"); }

private:
    std::string tmux_;
    std::string socket_;
    bool started_ = false;
    static inline int servers_ = 0;
};

// --- a pseudo-terminal speaking the kitty keyboard protocol -----------------

#ifdef TORV_HAVE_VTERM

constexpr const char* shift_down = "\x1b[57441;2u";
// The press already counts Shift as held (modifier 2); the release (event 3) no longer does
// (modifier 1).
constexpr const char* shift_up = "\x1b[57441;1:3u";

// A key's sequence for its press (event 1) or release (event 3).
std::string kitty_key(pc_key k, bool shift, int event) {
    // The modifier field is 1 plus the modifier bits, Shift being bit 1. A press is the default
    // event and is left out: shifted Up is ESC[1;2A when pressed and ESC[1;2:3A when released.
    const std::string mods = std::string(shift ? "2" : "1") + (event == 1 ? "" : ":" + std::to_string(event));
    struct form {
        const char* number;
        char final;
    };
    // In pc_key order, hence D for left before C for right. F3 is 13~ and not a form ending in R,
    // which would look like a cursor position report.
    static const form forms[] = {
        {"1", 'A'},  {"1", 'B'},  {"1", 'D'},  {"1", 'C'},  {"1", 'H'},  {"1", 'F'},   {"5", '~'},
        {"6", '~'},  {"13", 'u'}, {"27", 'u'}, {"32", 'u'}, {"9", 'u'},  {"127", 'u'}, {"3", '~'},
        {"1", 'P'},  {"1", 'Q'},  {"13", '~'}, {"1", 'S'},  {"15", '~'}, {"17", '~'},  {"18", '~'},
        {"19", '~'}, {"20", '~'}, {"21", '~'}, {"23", '~'}, {"24", '~'}};
    const form& f = forms[static_cast<int>(k)];
    return std::string("\x1b[") + f.number + ";" + mods + f.final;
}

// A key as a terminal sends it while the program has not asked for the
// kitty keyboard protocol (as while TORV hands the terminal to a command).
std::string legacy_key(pc_key k, bool shift) {
    // In pc_key order, as the kitty table is.
    static const char* const plain[] = {
        "\x1b[A",   "\x1b[B",   "\x1b[D",   "\x1b[C",   "\x1b[H",   "\x1b[F",   "\x1b[5~",
        "\x1b[6~",  "\r",       "\x1b",     " ",        "\t",       "\x7f",     "\x1b[3~",
        "\x1bOP",   "\x1bOQ",   "\x1bOR",   "\x1bOS",   "\x1b[15~", "\x1b[17~", "\x1b[18~",
        "\x1b[19~", "\x1b[20~", "\x1b[21~", "\x1b[23~", "\x1b[24~"};
    std::string sequence = plain[static_cast<int>(k)];
    if (!shift) return sequence;
    // Shift needs a parameter, and the key number 1 must then be written out before it: ESC[A
    // becomes ESC[1;2A.
    if (sequence.size() == 3 && sequence[1] == '[') return "\x1b[1;2" + sequence.substr(2);
    // The ESC O form takes no parameters, so a shifted F1 changes to the bracket form: ESC O P
    // becomes ESC[1;2P.
    if (sequence.size() == 3 && sequence[1] == 'O') return "\x1b[1;2" + sequence.substr(2);
    // The number is already there and only the modifier is added: ESC[5~ becomes ESC[5;2~.
    if (sequence.back() == '~') return sequence.substr(0, sequence.size() - 1) + ";2~";
    // Enter, Escape, Space, Tab and Backspace are single bytes here and are sent the same with
    // Shift.
    return sequence;
}

// The unshifted key of a shifted sign on a US keyboard, or 0.
char base_of(char c) {
    // The two strings pair up position by position: '!' is at 1 in the first, and 1 in the second
    // is '1'. A sign added to one needs its partner at the same place in the other.
    static const std::string_view shifted = "~!@#$%^&*()_+{}|:\"<>?";
    static const std::string_view plain = "`1234567890-=[]\\;',./";
    const std::size_t at = shifted.find(c);
    return at == std::string_view::npos ? 0 : plain[at];
}

// Keys go out through pty_, and the output that comes back is fed to vt_ by pump(). Before each
// key the output is searched for the program's latest keyboard request, which decides between
// kitty and legacy sequences.
class kitty_driver : public terminal_driver {
public:
    std::string missing() const override { return ""; }
    const char* name() const override { return "kitty"; }

    bool start(const terminal_launch& launch) override {
        pty_ = std::make_unique<pty_session>(launch.columns, launch.rows);
        vt_ = std::make_unique<virtual_terminal>(launch.columns, launch.rows);
        // Answers go straight to the pty and not through send(): its pump() would enter feed()
        // again from within the feed that raised the answer, before fed_ has moved on.
        vt_->reply = [this](const char* bytes, size_t length) {
            pty_->send(std::string_view(bytes, length));
        };
        rows_ = launch.rows;
        if (launch.body) return pty_->start(launch.body);
        return pty_->start_program(launch.program, launch.directory, launch.environment);
    }
    void key(pc_key k, bool shift) override {
        if (!kitty_keys_on()) {
            send(legacy_key(k, shift));
            return;
        }
        if (shift) send(shift_down);
        send(kitty_key(k, shift, 1) + kitty_key(k, shift, 3));
        if (shift) send(shift_up);
    }
    void type(std::string_view text) override {
        if (!kitty_keys_on()) {
            send(text);
            return;
        }
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            if (c >= 0x80) {
                // Text from an input method comes as it is.
                std::size_t end = i + 1;
                // Continuation bytes have the form 10xxxxxx; collecting them sends a whole
                // character at once.
                while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
                    ++end;
                send(text.substr(i, end - i));
                // The loop's own ++i then lands on the next character: a two-byte one at 0 has end
                // 2, so i becomes 1 and then 2.
                i = end - 1;
                continue;
            }
            const bool upper = c >= 'A' && c <= 'Z';
            const char base = upper ? static_cast<char>(c - 'A' + 'a') : base_of(static_cast<char>(c));
            if (base == 0) {
                // No Shift is needed. The third field is the text the key produces, which the
                // release does not carry: 'a' sends ESC[97;;97u and then ESC[97;1:3u.
                send("\x1b[" + std::to_string(c) + ";;" + std::to_string(c) + "u\x1b[" + std::to_string(c) +
                     ";1:3u");
                continue;
            }
            const std::string code = std::to_string(static_cast<unsigned char>(base));
            // The code names the unshifted key and the text field the sign it produces: '!' sends
            // ESC[49;2;33u, between the press and the release of Shift.
            send(std::string(shift_down) + "\x1b[" + code + ";2;" + std::to_string(c) + "u\x1b[" + code +
                 ";2:3u" + shift_up);
        }
    }
    bool shift_alone(bool down) override {
        if (!kitty_keys_on()) return false;
        send(down ? shift_down : shift_up);
        return true;
    }
    std::vector<std::string> rows() override {
        pump(20);
        std::vector<std::string> lines;
        for (int r = 0; r < rows_; ++r)
            lines.push_back(utf8_row(r));
        return lines;
    }
    int exit_code(int seconds) override {
        const int status = pty_->wait_for_end(seconds);
        pump(0);
        // An end by a signal has no exit code and gives -1, as running out of time does.
        if (status == -1 || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    }
    std::string left_changed() override {
        return modes_differences(pty_->modes_at_start(), pty_->modes()) +
               screen_not_given_back(pty_->output());
    }

private:
    // Whether the program's last word on the keyboard flags was a push: a
    // terminal speaks the protocol only while asked to.
    bool kitty_keys_on() {
        pump(0);
        // rfind gives the last place of each request in the whole output. The later one counts,
        // and a push with no pop at all is enough.
        const std::size_t pushed = pty_->output().rfind("\x1b[>");
        const std::size_t popped = pty_->output().rfind("\x1b[<u");
        return pushed != std::string::npos && (popped == std::string::npos || popped < pushed);
    }
    void send(std::string_view bytes) {
        pty_->send(bytes);
        pump(0);
    }
    // Everything TORV has written so far, into the terminal emulator.
    void pump(int wait_ms) {
        pty_->read_some(wait_ms);
        // fed_ counts the output bytes the emulator has had, so each is fed once; a repeat would
        // draw it twice. Feeding can send answers that bring more output, so the loop reads again
        // until nothing is added.
        while (pty_->output().size() > fed_) {
            const std::size_t now = pty_->output().size();
            vt_->feed(pty_->output().data() + fed_, now - fed_);
            fed_ = now;
            pty_->read_some(0);
        }
    }
    std::string utf8_row(int row) const {
        std::string text;
        const int columns = vt_->columns();
        for (int c = 0; c < columns; ++c) {
            const VTermScreenCell cell = vt_->cell(c, row);
            // Only the first code point of the cell is used; combining marks behind it are left
            // out.
            const uint32_t ch = cell.chars[0];
            if (ch == 0xFFFFFFFF) continue;  // the right half of a wide character
            // An empty cell becomes a space, so that what follows keeps its distance from the left
            // edge.
            append_utf8(text, ch == 0 ? ' ' : ch);
            if (cell.width == 2) ++c;
        }
        return text;
    }
    static void append_utf8(std::string& text, uint32_t ch) {
        if (ch < 0x80) {
            text += static_cast<char>(ch);
        } else if (ch < 0x800) {
            text += static_cast<char>(0xC0 | ch >> 6);
            text += static_cast<char>(0x80 | (ch & 0x3F));
        } else if (ch < 0x10000) {
            // For example, 0x2500 becomes E2 94 80: its top 4 bits, then two groups of 6.
            text += static_cast<char>(0xE0 | ch >> 12);
            text += static_cast<char>(0x80 | (ch >> 6 & 0x3F));
            text += static_cast<char>(0x80 | (ch & 0x3F));
        } else {
            text += static_cast<char>(0xF0 | ch >> 18);
            text += static_cast<char>(0x80 | (ch >> 12 & 0x3F));
            text += static_cast<char>(0x80 | (ch >> 6 & 0x3F));
            text += static_cast<char>(0x80 | (ch & 0x3F));
        }
    }

    std::unique_ptr<pty_session> pty_;
    std::unique_ptr<virtual_terminal> vt_;
    std::size_t fed_ = 0;
    int rows_ = 25;
};

#else

// Keeps make_kitty_driver() the same in both builds. Callers should ask missing() first, as
// start() refuses here.
class kitty_driver : public terminal_driver {
public:
    std::string missing() const override { return "libvterm is not installed"; }
    const char* name() const override { return "kitty"; }
    bool start(const terminal_launch&) override { return false; }
    void key(pc_key, bool) override {}
    void type(std::string_view) override {}
    bool shift_alone(bool) override { return false; }
    std::vector<std::string> rows() override { return {}; }
    int exit_code(int) override { return -1; }
    std::string left_changed() override { return "no terminal"; }
};

#endif

}  // namespace

std::string terminal_driver::screen() {
    std::string text;
    for (const std::string& row : rows())
        text += row + "\n";
    return text;
}

bool terminal_driver::shows(std::string_view text) {
    // Rows are joined by newlines, so text that wraps onto the next row is not found as one piece.
    return screen().find(text) != std::string::npos;
}

bool wait_until(const std::function<bool()>& condition, int seconds) {
    const auto end = clock_type::now() + std::chrono::seconds(seconds);
    // The condition is tried before the clock is read, so it is tested at least once even with a
    // limit of 0 seconds.
    while (!condition()) {
        if (clock_type::now() > end) return false;
        pause_ms(30);
    }
    return true;
}

bool wait_for_file(const std::filesystem::path& path, int seconds, bool present) {
    return wait_until([&] { return std::filesystem::exists(path) == present; }, seconds);
}

bool terminal_driver::wait_for(std::string_view text, int seconds) {
    return wait_until([&] { return shows(text); }, seconds);
}

bool tmux_pane_driver::wait_for_pane(const std::string& format, const std::string& value, int seconds) {
    return wait_until([&] { return pane(format) == value; }, seconds);
}

void terminal_driver::settle(int quiet_ms) {
    std::string last = screen();
    auto since = clock_type::now();
    // Fixed at the start, while since moves on with each change: a screen that never rests ends
    // the wait after ten seconds, and the caller is not told.
    const auto give_up = since + std::chrono::seconds(10);
    while (clock_type::now() - since < std::chrono::milliseconds(quiet_ms) && clock_type::now() < give_up) {
        pause_ms(30);
        std::string now = screen();
        if (now != last) {
            last = now;
            since = clock_type::now();
        }
    }
}

std::string terminal_driver::file_line() {
    // The label with its two spaces is 7 characters long; what follows is returned to the end of
    // the row, including any padding.
    for (const std::string& row : rows())
        if (row.find("File:  ") != std::string::npos) return row.substr(row.find("File:  ") + 7);
    return "";
}

bool terminal_driver::bar_onto(const std::string& name) {
    for (int i = 0; i < 40; ++i) {
        const std::string line = file_line();
        // Searching back from 0 makes this a test for a prefix, needed because file_line() returns
        // the rest of the row: "AB" also stops at "ABC".
        if (line.rfind(name, 0) == 0) return true;
        key(pc_key::down);
        const auto end = clock_type::now() + std::chrono::seconds(5);
        // The next step waits until the last one shows, so that Down is not pressed against an old
        // screen. If the line stays the same, the wait ends after five seconds and uses up one of
        // the 40 tries.
        while (file_line() == line && clock_type::now() < end)
            pause_ms(20);
    }
    return false;
}

bool terminal_driver::answer(const std::string& shown, const std::string& typed) {
    if (!wait_for(shown)) return false;
    // A prompt empties the type-ahead as it opens: type once it stands.
    settle();
    if (!typed.empty()) type(typed);
    key(pc_key::enter);
    return true;
}

std::unique_ptr<tmux_pane_driver> make_tmux_driver() {
    return std::make_unique<tmux_driver>();
}

std::unique_ptr<terminal_driver> make_kitty_driver() {
    return std::make_unique<kitty_driver>();
}

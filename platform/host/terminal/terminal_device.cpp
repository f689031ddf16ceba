#include "platform/host/terminal/terminal_device.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>

namespace host::terminal::device {
namespace {

constexpr int input_fd = STDIN_FILENO;
constexpr int output_fd = STDOUT_FILENO;
constexpr std::size_t read_chunk = 4096;

termios user_modes;
termios program_modes;

// Read by the signal handlers.
volatile sig_atomic_t in_raw_mode = 0;
volatile sig_atomic_t screen_taken = 0;
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t continued = 0;

constexpr int fatal_signals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGINT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

// Only async-signal-safe calls from here on.
void give_terminal_back_now() {
    if (screen_taken) {
        const char* p = give_back_screen.data();
        std::size_t left = give_back_screen.size();
        while (left > 0) {
            ssize_t n = write(output_fd, p, left);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            p += n;
            left -= static_cast<std::size_t>(n);
        }
    }
    if (in_raw_mode) tcsetattr(input_fd, TCSANOW, &user_modes);
}

void set_handler(int signal_number, void (*handler)(int), int flags) {
    struct sigaction action = {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
}

struct sigaction previous_actions[NSIG];

void on_fatal_signal(int signal_number, siginfo_t* info, void*) {
    int saved_errno = errno;
    give_terminal_back_now();
    // What would have happened without us (the default action, or a
    // sanitizer's report), now that the terminal is the user's again. A
    // fault recurs when the handler returns; a signal that was sent is sent
    // again.
    sigaction(signal_number, &previous_actions[signal_number], nullptr);
    if (info == nullptr || info->si_code <= 0) raise(signal_number);
    errno = saved_errno;
}

void catch_fatal_signal(int signal_number) {
    struct sigaction action = {};
    action.sa_sigaction = on_fatal_signal;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, &previous_actions[signal_number]);
    // A signal the user's shell ignores (a hang-up under nohup) stays ignored.
    if (previous_actions[signal_number].sa_handler == SIG_IGN)
        sigaction(signal_number, &previous_actions[signal_number], nullptr);
}

void on_stop(int) {
    int saved_errno = errno;
    give_terminal_back_now();
    set_handler(SIGTSTP, SIG_DFL, 0);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    raise(SIGTSTP);
    // Continued.
    set_handler(SIGTSTP, on_stop, SA_RESTART);
    if (in_raw_mode) tcsetattr(input_fd, TCSANOW, &program_modes);
    continued = 1;
    errno = saved_errno;
}

void on_continue(int) {
    continued = 1;
}
void on_resize(int) {
    resized = 1;
}

void give_back_at_exit() {
    give_terminal_back_now();
}

bool take_flag(volatile sig_atomic_t& flag) {
    if (!flag) return false;
    flag = 0;
    return true;
}

}  // namespace

bool open(std::string& error) {
    if (!isatty(input_fd) || !isatty(output_fd)) {
        error = "standard input and output must be a terminal";
        return false;
    }
    if (tcgetattr(input_fd, &user_modes) != 0) {
        error = "cannot read the terminal's modes";
        return false;
    }
    program_modes = user_modes;
    // Every key reaches the program: no echo, no line editing, no signals
    // from Ctrl-C or Ctrl-Z, no flow control (Ctrl-S and Ctrl-Q are keys),
    // and reads that never wait.
    program_modes.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
    program_modes.c_oflag &= ~OPOST;
    program_modes.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    program_modes.c_cflag &= ~(CSIZE | PARENB);
    program_modes.c_cflag |= CS8;
    program_modes.c_cc[VMIN] = 0;
    program_modes.c_cc[VTIME] = 0;

    for (int signal_number : fatal_signals)
        catch_fatal_signal(signal_number);
    set_handler(SIGTSTP, on_stop, SA_RESTART);
    set_handler(SIGCONT, on_continue, SA_RESTART);
    set_handler(SIGWINCH, on_resize, SA_RESTART);
    std::atexit(give_back_at_exit);
    raw_mode();
    return true;
}

void raw_mode() {
    tcsetattr(input_fd, TCSADRAIN, &program_modes);
    in_raw_mode = 1;
}

void user_mode() {
    if (!in_raw_mode) return;
    tcsetattr(input_fd, TCSADRAIN, &user_modes);
    in_raw_mode = 0;
}

void note_screen_taken(bool taken) {
    screen_taken = taken ? 1 : 0;
}

bool size(uint16_t& columns, uint16_t& rows) {
    winsize ws = {};
    if (ioctl(output_fd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return false;
    columns = ws.ws_col;
    rows = ws.ws_row;
    return true;
}

input read_available(std::string& bytes) {
    pollfd fd = {input_fd, POLLIN, 0};
    if (poll(&fd, 1, 0) <= 0) return input::none;
    if ((fd.revents & POLLIN) == 0)
        return (fd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 ? input::hang_up : input::none;
    char buffer[read_chunk];
    ssize_t n = read(input_fd, buffer, sizeof buffer);
    if (n > 0) {
        bytes.append(buffer, static_cast<std::size_t>(n));
        return input::bytes;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return input::none;
    // Readable yet nothing to read, or an error: the terminal has gone.
    return input::hang_up;
}

void wait_for_input(int timeout_ms) {
    pollfd fd = {input_fd, POLLIN, 0};
    poll(&fd, 1, timeout_ms);
}

void write_all(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = write(output_fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            pollfd fd = {output_fd, POLLOUT, 0};
            poll(&fd, 1, -1);
        } else {
            return;  // the terminal is gone; nobody is left to see it
        }
    }
}

bool take_resized() {
    return take_flag(resized);
}
bool take_continued() {
    return take_flag(continued);
}

void hang_up() {
    raise(SIGHUP);
    std::_Exit(128 + SIGHUP);
}

uint64_t now_ms() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<uint64_t>(t.tv_sec) * 1000 + static_cast<uint64_t>(t.tv_nsec) / 1'000'000;
}

void sleep_microseconds(uint32_t microseconds) {
    timespec left = {static_cast<time_t>(microseconds / 1'000'000),
                     static_cast<long>(microseconds % 1'000'000) * 1000};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

}  // namespace host::terminal::device

#include "platform/host/terminal/terminal_device.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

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
volatile sig_atomic_t screen_given_back_by_stop = 0;
// Written by the handlers so that a wait for input also ends for a signal
// that came just before the wait began.
int wake_pipe[2] = {-1, -1};

// Every signal whose default action ends the process, but the real-time
// ones, which are a range. A sanitizer's handlers for the faults stay what
// runs after ours.
constexpr int ending_signals[] = {
    SIGTERM, SIGHUP,    SIGQUIT, SIGINT,  SIGSEGV, SIGABRT, SIGBUS,  SIGFPE,  SIGILL, SIGUSR1, SIGUSR2,
    SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGSYS,  SIGTRAP, SIGPIPE, SIGPWR, SIGIO,   SIGSTKFLT,
};
// Faults the processor raises at an instruction: returning from the
// handler runs that instruction again, and the fault comes back to the
// handler that was there before ours.
constexpr int fault_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};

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

void wake_the_wait() {
    char byte = 0;
    if (wake_pipe[1] >= 0) (void)!write(wake_pipe[1], &byte, 1);
}

bool recurs_on_return(int signal_number, const siginfo_t* info) {
    if (info == nullptr || info->si_code <= 0 || info->si_code == SI_KERNEL) return false;
    for (int fault : fault_signals) {
        if (fault == signal_number) return true;
    }
    return false;
}

void on_ending_signal(int signal_number, siginfo_t* info, void*) {
    int saved_errno = errno;
    give_terminal_back_now();
    // What would have happened without us (the default action, or a
    // sanitizer's report), now that the terminal is the user's again. The
    // signal is blocked while this runs: raised again, it arrives with the
    // old action as soon as the handler returns.
    sigaction(signal_number, &previous_actions[signal_number], nullptr);
    if (!recurs_on_return(signal_number, info)) raise(signal_number);
    errno = saved_errno;
}

void catch_ending_signal(int signal_number) {
    struct sigaction action = {};
    action.sa_sigaction = on_ending_signal;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, &previous_actions[signal_number]);
    // A signal the user's shell ignores (a hang-up under nohup) stays ignored.
    if (previous_actions[signal_number].sa_handler == SIG_IGN)
        sigaction(signal_number, &previous_actions[signal_number], nullptr);
}

void on_stop(int) {
    int saved_errno = errno;
    if (screen_taken) screen_given_back_by_stop = 1;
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
    wake_the_wait();
    errno = saved_errno;
}

void on_continue(int) {
    int saved_errno = errno;
    continued = 1;
    wake_the_wait();
    errno = saved_errno;
}
void on_resize(int) {
    int saved_errno = errno;
    resized = 1;
    wake_the_wait();
    errno = saved_errno;
}

void give_back_at_exit() {
    give_terminal_back_now();
}

bool take_flag(volatile sig_atomic_t& flag) {
    if (!flag) return false;
    flag = 0;
    return true;
}

void open_wake_pipe() {
    if (pipe(wake_pipe) != 0) return;
    for (int fd : wake_pipe) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
}

void empty_wake_pipe() {
    char bytes[64];
    while (wake_pipe[0] >= 0 && read(wake_pipe[0], bytes, sizeof bytes) > 0) {
    }
}

// A terminal that cannot move its cursor or show colours (or none named)
// would show the program's escape sequences as text.
bool terminal_type_usable(std::string& error) {
    const char* term = std::getenv("TERM");
    if (term == nullptr || term[0] == '\0') {
        error = "TERM is not set; TORV needs a terminal that can move its cursor and show colours";
        return false;
    }
    if (std::strcmp(term, "dumb") == 0) {
        error = "TERM is dumb; TORV needs a terminal that can move its cursor and show colours";
        return false;
    }
    return true;
}

}  // namespace

bool open(std::string& error) {
    if (!isatty(input_fd) || !isatty(output_fd)) {
        error = "standard input and output must be a terminal";
        return false;
    }
    if (!terminal_type_usable(error)) return false;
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

    open_wake_pipe();
    for (int signal_number : ending_signals)
        catch_ending_signal(signal_number);
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number)
        catch_ending_signal(signal_number);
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
    pollfd fds[2] = {{input_fd, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
    // The pipe is read only when it woke the wait: a wait that ran out
    // (once a second, for the clock) then costs no call more.
    if (poll(fds, wake_pipe[0] >= 0 ? 2 : 1, timeout_ms) > 0 && (fds[1].revents & POLLIN) != 0)
        empty_wake_pipe();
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
bool take_screen_given_back_by_stop() {
    return take_flag(screen_given_back_by_stop);
}

void hang_up() {
    raise(SIGHUP);
    std::_Exit(128 + SIGHUP);
}

int milliseconds_to_next_second() {
    timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    // One more so that the clock read on waking shows the new second.
    return static_cast<int>(1000 - t.tv_nsec / 1'000'000) + 1;
}

namespace {
uint64_t milliseconds_of(clockid_t clock) {
    timespec t;
    clock_gettime(clock, &t);
    return static_cast<uint64_t>(t.tv_sec) * 1000 + static_cast<uint64_t>(t.tv_nsec) / 1'000'000;
}
}  // namespace

uint64_t now_ms() {
    return milliseconds_of(CLOCK_MONOTONIC);
}

uint64_t coarse_now_ms() {
    return milliseconds_of(CLOCK_MONOTONIC_COARSE);
}

void sleep_microseconds(uint32_t microseconds) {
    timespec left = {static_cast<time_t>(microseconds / 1'000'000),
                     static_cast<long>(microseconds % 1'000'000) * 1000};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

}  // namespace host::terminal::device

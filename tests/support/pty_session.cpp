/*
 * Drives a child on a pseudo-terminal from the master end. start() makes the pair and forks; what
 * the child writes is gathered in output_ by read_some(), which the methods that wait or send call
 * again and again so that the child is not stuck on a full terminal. The parent keeps its own
 * slave end open until wait_for_end() has reaped the child, so that the modes can still be read
 * then. start() must have succeeded before the other calls are used.
 */
#include "pty_session.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace {

using std::chrono::steady_clock;

steady_clock::time_point seconds_from_now(int seconds) {
    return steady_clock::now() + std::chrono::seconds(seconds);
}

}  // namespace

pty_session::pty_session(int columns, int rows) : columns_(columns), rows_(rows) {}

pty_session::~pty_session() {
    // child_ is -1 before start() and after a failed fork, and kill(-1) would signal every process
    // it may reach. Once reaped, the pid may belong to another process, so it is left alone too.
    if (child_ > 0 && !reaped_) {
        kill(child_, SIGKILL);
        waitpid(child_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
}

bool pty_session::start(const std::function<void()>& body) {
    // winsize takes the rows first, the reverse of the constructor's order.
    winsize size = {static_cast<unsigned short>(rows_), static_cast<unsigned short>(columns_), 0, 0};
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return false;
    // A child that writes while keys are sent to it is read meanwhile:
    // blocked on a full terminal each way, neither would go on.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    // Taken before the fork, so that no change made by the child can be in them.
    if (tcgetattr(slave_, &modes_at_start_) != 0) return false;
    child_ = fork();
    if (child_ < 0) return false;
    if (child_ == 0) {
        close(master_);
        // Starts a new session with the slave as its controlling terminal and as descriptors 0, 1
        // and 2.
        if (login_tty(slave_) != 0) _exit(126);
        body();
        _exit(0);
    }
    return true;
}

bool pty_session::start_program(const std::string& program, const std::string& directory,
                                const std::vector<std::pair<std::string, std::string>>& environment,
                                const std::vector<std::string>& arguments) {
    // Capturing by reference is enough: the child runs the body while this call's arguments still
    // exist in its copy of the process.
    return start([&] { run_program(program, directory, environment, arguments); });
}

void pty_session::run_program(const std::string& program, const std::string& directory,
                              const std::vector<std::pair<std::string, std::string>>& environment,
                              const std::vector<std::string>& arguments) {
    for (const auto& [name, value] : environment) {
        if (value.empty())
            unsetenv(name.c_str());
        else
            setenv(name.c_str(), value.c_str(), 1);
    }
    if (chdir(directory.c_str()) != 0) _exit(126);
    setenv("PWD", directory.c_str(), 1);  // as a shell leaves it
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
}

bool pty_session::read_some(int timeout_ms) {
    pollfd fd = {master_, POLLIN, 0};
    // A timeout returns true just as arrived bytes do, since false means the end; callers tell the
    // two apart by whether output_ has grown.
    if (poll(&fd, 1, timeout_ms) <= 0) return true;
    char buffer[65536];
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n > 0) {
        output_.append(buffer, static_cast<std::size_t>(n));
        return true;
    }
    // EIO once the child's side has closed and everything is read.
    return n < 0 && (errno == EINTR || errno == EAGAIN);
}

// from is an offset into all the output gathered so far: with 500 bytes already there, from = 500
// matches only text that comes later.
bool pty_session::read_until(std::string_view text, std::size_t from, int seconds) {
    auto deadline = seconds_from_now(seconds);
    while (output_.find(text, from) == std::string::npos) {
        if (steady_clock::now() > deadline || !read_some(50))
            return output_.find(text, from) != std::string::npos;
    }
    return true;
}

std::size_t pty_session::read_until_quiet(int quiet_ms) {
    std::size_t before = output_.size();
    for (;;) {
        std::size_t seen = output_.size();
        // The quiet time starts anew after each piece read, so a child that keeps writing keeps
        // this call going.
        if (!read_some(quiet_ms) || output_.size() == seen) break;
    }
    return output_.size() - before;
}

void pty_session::send(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = write(master_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            // The bytes not yet taken stay in place and are tried again after up to 10 ms of
            // reading.
            if (!read_some(10)) return;
            continue;
        }
        if (n <= 0) return;
        // A write may take only a part: 4 bytes of 10 leave 6 for the next round.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void pty_session::resize(int columns, int rows) {
    columns_ = columns;
    rows_ = rows;
    winsize size = {static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0, 0};
    // The kernel sends SIGWINCH itself, and only when the size differs from the one before.
    ioctl(master_, TIOCSWINSZ, &size);
}

int pty_session::wait_for_end(int seconds, const std::function<void()>& meanwhile) {
    auto deadline = seconds_from_now(seconds);
    int status = 0;
    while (waitpid(child_, &status, WNOHANG) == 0) {
        // The child is still running and not reaped: a later call can wait for it again, else the
        // destructor kills it.
        if (steady_clock::now() > deadline) return -1;
        read_some(10);
        if (meanwhile) meanwhile();
    }
    reaped_ = true;
    // The modes are the slave's while one end of it is open: keep them,
    // then close ours so that the master reads EOF after the last byte.
    tcgetattr(slave_, &modes_at_end_);
    close(slave_);
    slave_ = -1;
    // A process the child left behind may still hold the terminal open and keep EOF away, so the
    // same deadline bounds this loop.
    while (steady_clock::now() < deadline && read_some(1000)) {
    }
    return status;
}

termios pty_session::modes() const {
    // slave_ is closed by then, so only the saved copy can answer.
    if (reaped_) return modes_at_end_;
    termios now = {};
    tcgetattr(slave_, &now);
    return now;
}

std::string modes_differences(const termios& expected, const termios& actual) {
    std::string differences;
    if (expected.c_iflag != actual.c_iflag) differences += "c_iflag ";
    if (expected.c_oflag != actual.c_oflag) differences += "c_oflag ";
    if (expected.c_lflag != actual.c_lflag) differences += "c_lflag ";
    if (expected.c_cflag != actual.c_cflag) differences += "c_cflag ";
    // The control characters are an array, hence memcmp. Line speeds are not compared.
    if (std::memcmp(expected.c_cc, actual.c_cc, sizeof expected.c_cc) != 0) differences += "c_cc ";
    return differences;
}

std::string screen_not_given_back(std::string_view output) {
    // Searching from the last taking keeps an earlier leave-and-return from counting as the final
    // giving back.
    const std::size_t taken = output.rfind("\x1b[?1049h");
    if (taken == std::string_view::npos) return "the alternate screen never taken ";
    struct mode {
        std::string_view sequence;
        const char* what;
    };
    static const mode given_back[] = {
        {"\x1b[<u", "the keyboard flags not popped "}, {"\x1b[?2004l", "paste brackets left on "},
        {"\x1b[?1004l", "focus reports left on "},     {"\x1b[?7h", "autowrap left off "},
        {"\x1b[?25h", "the cursor left hidden "},      {"\x1b[?1049l", "the alternate screen not left "}};
    std::string missing;
    // Only the presence of each sequence counts, not their order.
    for (const mode& m : given_back)
        if (output.find(m.sequence, taken) == std::string_view::npos) missing += m.what;
    return missing;
}

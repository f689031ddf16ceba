/*
 * Runs a program in a pseudo-terminal under a seccomp filter that hands its sleeps and timed polls
 * to a supervisor thread. Sleeps are counted and answered at once, while a poll is held until the
 * caller lets it run or makes it time out. The child installs the filter and passes its listener
 * back over a socket pair before the body runs. A caller then alternates wait_until_held with
 * go_on or time_out, and finishes with end. Both threads share the flags and the sleep count under
 * lock_; the terminal and screen are left to the caller's thread.
 */
#include "supervised_program.h"

#include <errno.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <signal.h>
#include <stddef.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "virtual_terminal.h"

namespace {

// Sleeps go to the supervisor as they are; a poll only when its time-out
// (the third argument, an int) is neither 0 (a look) nor -1 (a wait for the
// terminal to take output). handed is what the filter answers for those:
// the supervisor's turn, or (for a program measured beside it) go on.
std::vector<sock_filter> filter_program(uint32_t handed) {
    // Jump counts are instructions skipped after the jump, so adding or removing a line means
    // recounting them. Counting from 0, nanosleep at 4 skips 3 and lands on 8, the handed return;
    // poll at 6 skips 2 and lands on 9, the load of the time-out. A poll of 1,000 ms matches
    // neither test there and falls through to handed. Other architectures are let through first,
    // because their call numbers differ.
    return {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_nanosleep, 3, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clock_nanosleep, 2, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_poll, 2, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, handed),
        // A poll: its time-out's 32 bits.
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 0, 2, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 0xFFFFFFFFu, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, handed),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
}

// The filter in force from here on; the listener's descriptor, or -1.
int install_filter(uint32_t handed, unsigned flags) {
    std::vector<sock_filter> filter = filter_program(handed);
    sock_fprog program = {static_cast<unsigned short>(filter.size()), filter.data()};
    // Without this flag the kernel refuses a filter from a process that lacks CAP_SYS_ADMIN.
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return -1;
    // With the new-listener flag the result is a descriptor; with no flags success is 0.
    return static_cast<int>(syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, flags, &program));
}

// One byte carrying one descriptor: the message both ends of the socket use.
struct descriptor_message {
    // A stream socket needs at least one byte of ordinary data to carry a descriptor along.
    char byte = 0;
    iovec io = {&byte, 1};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message = {};
    descriptor_message() {
        message.msg_iov = &io;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
    }
    // The message points into its own object, so a copy would still refer to the buffers of the
    // first.
    descriptor_message(const descriptor_message&) = delete;
    descriptor_message& operator=(const descriptor_message&) = delete;
};

bool send_descriptor(int socket, int fd) {
    descriptor_message m;
    msghdr& message = m.message;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(header), &fd, sizeof fd);
    return sendmsg(socket, &message, 0) == 1;
}

int receive_descriptor(int socket) {
    descriptor_message m;
    msghdr& message = m.message;
    // 0 here means that the child closed its end without sending, as when its filter could not be
    // installed.
    if (recvmsg(socket, &message, 0) != 1) return -1;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    if (header == nullptr || header->cmsg_type != SCM_RIGHTS) return -1;
    int fd = -1;
    std::memcpy(&fd, CMSG_DATA(header), sizeof fd);
    return fd;
}

double seconds_of(const timespec& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

}  // namespace

bool install_measuring_filter() {
    return install_filter(SECCOMP_RET_ALLOW, 0) == 0;
}

supervised_program::supervised_program(int columns, int rows)
    : pty_(columns, rows), rows_(rows), vt_(std::make_unique<virtual_terminal>(columns, rows)) {
    vt_->reply = [this](const char* bytes, size_t length) { pty_.send(std::string_view(bytes, length)); };
}

supervised_program::~supervised_program() {
    end();
}

bool supervised_program::start(const std::string& program, const std::string& directory,
                               const std::vector<std::pair<std::string, std::string>>& environment) {
    return start_body([&] { pty_session::run_program(program, directory, environment); });
}

bool supervised_program::start_body(const std::function<void()>& body) {
    int sockets[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) return false;
    const bool started = pty_.start([&] {
        close(sockets[0]);
        // Installed after the fork, so the parent stays unfiltered, and kept across an exec.
        // Nothing between here and the send may sleep or make a timed poll: no one could answer it
        // yet.
        const int listener = install_filter(SECCOMP_RET_USER_NOTIF, SECCOMP_FILTER_FLAG_NEW_LISTENER);
        if (listener < 0 || !send_descriptor(sockets[1], listener)) _exit(125);
        close(listener);
        close(sockets[1]);
        body();
        _exit(0);
    });
    // Must come before the receive: while the parent held this end open, a child that died without
    // sending would leave recvmsg waiting for ever.
    close(sockets[1]);
    listener_ = started ? receive_descriptor(sockets[0]) : -1;
    close(sockets[0]);
    if (listener_ < 0) return false;
    supervisor_ = std::thread([this] { supervise(); });
    return true;
}

void supervised_program::supervise() {
    seccomp_notif_sizes sizes = {};
    if (syscall(SYS_seccomp, SECCOMP_GET_NOTIF_SIZES, 0, &sizes) != 0) return;
    // The running kernel's structure may be larger than the one compiled in, so the buffer takes
    // the larger size.
    std::vector<char> request(std::max<std::size_t>(sizes.seccomp_notif, sizeof(seccomp_notif)));
    for (;;) {
        {
            std::lock_guard guard(lock_);
            if (stopping_) return;
        }
        pollfd fd = {listener_, POLLIN, 0};
        // The 100 ms limit bounds how long a set stopping_ can go unnoticed when no call comes in.
        if (poll(&fd, 1, 100) <= 0) continue;
        if ((fd.revents & POLLIN) == 0) return;  // every user of the filter has gone
        // The kernel rejects a receive buffer that is not zeroed.
        std::memset(request.data(), 0, request.size());
        // Fails when the calling thread was killed after the poll saw its request, so the loop
        // just goes round again.
        if (ioctl(listener_, SECCOMP_IOCTL_NOTIF_RECV, request.data()) != 0) continue;
        const auto* call = reinterpret_cast<const seccomp_notif*>(request.data());
        // hold blocks this thread, so a sleep in another thread of the program waits until the
        // held poll is answered.
        if (call->data.nr == __NR_poll)
            hold(call);
        else
            answer_sleep(call);
    }
}

void supervised_program::answer_sleep(const void* request) {
    const auto* call = static_cast<const seccomp_notif*>(request);
    const bool clock_call = call->data.nr == __NR_clock_nanosleep;
    // The requested time is the third argument of clock_nanosleep but the first of nanosleep. It
    // is an address in the program's memory, hence the remote read below.
    const uint64_t address = clock_call ? call->data.args[2] : call->data.args[0];
    timespec asked = {};
    iovec local = {&asked, sizeof asked};
    iovec remote = {reinterpret_cast<void*>(address), sizeof asked};
    double seconds = 0;
    if (process_vm_readv(static_cast<pid_t>(call->pid), &local, 1, &remote, 1, 0) == sizeof asked) {
        seconds = seconds_of(asked);
        if (clock_call && (call->data.args[1] & TIMER_ABSTIME) != 0) {
            timespec now = {};
            clock_gettime(static_cast<clockid_t>(call->data.args[0]), &now);
            // An absolute sleep names a moment: until 105.5 with the clock at 105.0 counts as 0.5
            // s, and a moment already past as 0.
            seconds = std::max(0.0, seconds - seconds_of(now));
        }
    }
    {
        std::lock_guard guard(lock_);
        ++sleeps_.count;
        sleeps_.asked_seconds += seconds;
    }
    seccomp_notif_resp answer = {};
    answer.id = call->id;  // slept: 0, nothing left
    ioctl(listener_, SECCOMP_IOCTL_NOTIF_SEND, &answer);
}

void supervised_program::hold(const void* request) {
    const auto* call = static_cast<const seccomp_notif*>(request);
    bool timed_out = false;
    {
        std::unique_lock guard(lock_);
        held_ = true;
        // Cleared under the same lock that announces the hold; a release left from the previous
        // poll would otherwise let this one through at once.
        let_go_ = false;
        held_since_ = clock_type::now();
        changed_.notify_all();
        // stopping_ ends the wait too, so that end can join this thread while a poll is held.
        changed_.wait(guard, [this] { return let_go_ || stopping_; });
        timed_out = as_time_out_ && !stopping_;
    }
    // Timed out: the poll returns 0 without running.
    seccomp_notif_resp answer = {};
    answer.id = call->id;
    // With this flag the kernel runs the real poll, which finds whatever go_on has sent.
    if (!timed_out) answer.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
    ioctl(listener_, SECCOMP_IOCTL_NOTIF_SEND, &answer);
}

void supervised_program::pump(int timeout_ms) {
    pty_.read_some(timeout_ms);
    // fed_ marks how much of the output the screen has had: with 100 fed and 250 read, the last
    // 150 go in. The loop goes on while more keeps arriving.
    while (pty_.output().size() > fed_) {
        const std::size_t now = pty_.output().size();
        vt_->feed(pty_.output().data() + fed_, now - fed_);
        fed_ = now;
        pty_.read_some(0);
    }
}

bool supervised_program::wait_until_held(int seconds) {
    const auto give_up = clock_type::now() + std::chrono::seconds(seconds);
    for (;;) {
        // Reading has to go on during the wait, as a program whose output fills the terminal's
        // buffer would block in its write and never reach the poll.
        pump(1);
        {
            std::lock_guard guard(lock_);
            if (held_) break;
        }
        // waitpid gives 0 only while the child still runs; an ended child means no poll will come.
        if (clock_type::now() > give_up || waitpid(pty_.child(), nullptr, WNOHANG) != 0) return false;
    }
    // What it wrote before the wait is all there now.
    std::size_t seen;
    do {
        seen = pty_.output().size();
        pump(0);
    } while (pty_.output().size() != seen);
    return true;
}

// Call it only while a poll is held: hold clears let_go_ on entry, so an earlier release would be
// lost. The bytes go first, so that the resumed poll finds them instead of waiting out its time.
supervised_program::clock_type::time_point supervised_program::go_on(std::string_view bytes) {
    pty_.send(bytes);
    std::lock_guard guard(lock_);
    const auto now = clock_type::now();
    // No longer held from here on: the next wait is a new one.
    held_ = false;
    let_go_ = true;
    as_time_out_ = false;
    changed_.notify_all();
    return now;
}

// Has the same precondition as go_on, but sends nothing: the program sees its poll return 0
// without the time having passed.
supervised_program::clock_type::time_point supervised_program::time_out() {
    std::lock_guard guard(lock_);
    const auto now = clock_type::now();
    held_ = false;
    let_go_ = true;
    as_time_out_ = true;
    changed_.notify_all();
    return now;
}

supervised_program::clock_type::time_point supervised_program::held_since() const {
    std::lock_guard guard(lock_);
    return held_since_;
}

supervised_program::sleeps supervised_program::counted() const {
    std::lock_guard guard(lock_);
    return sleeps_;
}

std::string supervised_program::row(int r) const {
    return vt_->row_text(r);
}

std::string supervised_program::screen() const {
    std::string text;
    for (int r = 0; r < rows_; ++r)
        text += vt_->row_text(r) + "\n";
    return text;
}

int supervised_program::bells() const {
    return vt_->bells;
}

void supervised_program::end(std::string_view quit_keys, int seconds) {
    // A joined thread is no longer joinable, so a second call, such as the destructor's after an
    // explicit end, skips all of this.
    if (supervisor_.joinable()) {
        if (!quit_keys.empty() && wait_until_held(seconds)) go_on(quit_keys);
        // The supervisor still runs here, so sleeps on the program's way out are answered. Only a
        // program that outlasts the wait is killed.
        if (pty_.wait_for_end(seconds) == -1) {
            kill(pty_.child(), SIGKILL);
            pty_.wait_for_end(5);
        }
        {
            std::lock_guard guard(lock_);
            stopping_ = true;
            changed_.notify_all();
        }
        supervisor_.join();
    }
    // Closed after the join because the supervisor uses the descriptor without the lock. The -1
    // keeps a later call from closing a number that has since been reused.
    if (listener_ >= 0) close(listener_);
    listener_ = -1;
}

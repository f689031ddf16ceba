// The seams behind fault_seams.h: while a fault is planned, every entry of
// the call table is a counting wrapper around the C library's function.
#include "platform/host/dos/linux/fault_seams.h"

#include "platform/host/dos/services/entry_descriptions.h"
#include "platform/host/dos/services/file_attributes.h"
#include "platform/host/dos/services/kept_free_space.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <type_traits>

namespace host::dos::faults {

namespace {

// Use numbers are absolute counts since counting started, and the first use is number 1, which
// lets 0 stand for none in fail_at and act_at.
struct plan {
    unsigned uses = 0;
    unsigned fail_at = 0;     // the use that fails first; 0 for none
    unsigned fail_until = 0;  // the last use that fails; 0 for every one from fail_at
    int error = 0;
    unsigned act_at = 0;  // the use before which action runs; 0 for none
    void (*action)() = nullptr;
};

// One plan per call, indexed by the enum's value; count, the last enumerator, gives the size.
plan plans[static_cast<std::size_t>(host_call::count)];
unsigned short_at = 0;
std::size_t short_bytes = 0;
int64_t clock_ahead = 0;
bool overflow_next = false;
// Where the faults meet: everywhere while empty.
std::string scope;
// Narrows a non-empty scope further: open and openat2 count only if they may write, while other
// calls are unaffected.
bool scope_opens_that_write = false;

std::string fd_path(int fd) {
    char link[64], target[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    // readlink adds no terminator, so the string is built from the returned length. A failure
    // gives an empty path, which lies in no scope that is set.
    ssize_t n = readlink(link, target, sizeof target - 1);
    return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string{};
}

std::string at_path(int dir, const char* path) {
    // The kernel ignores the directory for an absolute path, and AT_FDCWD has no descriptor to
    // look up, so both keep the path as given.
    if (path[0] == '/' || dir == AT_FDCWD) return path;
    return fd_path(dir) + "/" + path;
}

// The host path a use reaches ("" for none).
template <host_call call, class... Args>
std::string reached_path(Args... args) {
    const auto a = std::make_tuple(args...);
    using first = std::tuple_element_t<0, std::tuple<Args...>>;
    // Clock ids, process ids and the epoll flags are plain ints too; without this branch they
    // would be taken for descriptors below.
    if constexpr (call == host_call::clock_gettime || call == host_call::waitpid ||
                  call == host_call::malloc_trim || call == host_call::epoll_create1) {
        return {};
    } else if constexpr (call == host_call::inotify_add_watch) {
        return std::get<1>(a);
    } else if constexpr (call == host_call::fstatat || call == host_call::getxattrat ||
                         call == host_call::openat2 || call == host_call::renameat2) {
        // For renameat2 this is the source, as it is for rename below; the target plays no part in
        // the scope.
        return at_path(std::get<0>(a), std::get<1>(a));
    } else if constexpr (std::is_same_v<first, const char*>) {
        return std::get<0>(a);
    } else if constexpr (std::is_same_v<first, DIR*>) {
        // Through real_calls, so that finding the path does not itself count as a use of dirfd.
        return fd_path(real_calls.dirfd(std::get<0>(a)));
    } else if constexpr (std::is_same_v<first, int>) {
        return fd_path(std::get<0>(a));
    } else {
        return {};
    }
}

bool may_write(int flags) {
    return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0;
}

template <host_call call, class... Args>
bool in_scope(Args... args) {
    if (scope.empty()) return true;
    const std::string path = reached_path<call>(args...);
    // The character after the prefix must be a slash or the end: with scope /tmp/a, both /tmp/a
    // and /tmp/a/x match, but /tmp/ab does not.
    if (path.compare(0, scope.size(), scope) != 0 ||
        (path.size() > scope.size() && path[scope.size()] != '/'))
        return false;
    if (!scope_opens_that_write) return true;
    const auto a = std::make_tuple(args...);
    if constexpr (call == host_call::open) return may_write(std::get<1>(a));
    if constexpr (call == host_call::openat2) return may_write(static_cast<int>(std::get<2>(a)->flags));
    return true;
}

// Counts a use, running the action planned before it; true with errno set
// when that use must fail.
bool failing(host_call call) {
    plan& p = plans[static_cast<std::size_t>(call)];
    ++p.uses;
    if (p.act_at == p.uses && p.action != nullptr) {
        void (*action)() = p.action;
        // Cleared before the action runs, so that it happens once even if the action itself uses
        // the same call through sys.
        p.action = nullptr;
        action();
    }
    // Tested after the action, so a fault the action plans is already seen here. This use is
    // counted by then, so a fault planned for nth = 1 meets the next one.
    if (p.fail_at == 0 || p.uses < p.fail_at || (p.fail_until != 0 && p.uses > p.fail_until)) return false;
    errno = p.error;
    return true;
}

template <class Result>
Result failed() {
    // The C library's own signs of failure: null for calls such as opendir, -1 for those that
    // return a number. The caller has set errno already.
    if constexpr (std::is_pointer_v<Result>)
        return nullptr;
    else
        return -1;
}

template <host_call call, auto member>
struct seam;

// Takes Result and Args from the type of the table's member, so use() has exactly the signature
// its slot needs. The helpers below fit one call each; they compile because a template's member is
// only instantiated where it is used.
template <host_call call, class Result, class... Args, Result (*host_call_table::*member)(Args...)>
struct seam<call, member> {
    static Result use(Args... args) {
        const bool counted = in_scope<call>(args...);
        if (counted && failing(call)) {
            // A close that fails has released the descriptor all the same.
            if constexpr (call == host_call::close) {
                // The real close may change errno, so the planned error is kept across it.
                int error = errno;
                real_calls.close(args...);
                errno = error;
            }
            return failed<Result>();
        }
        // A planned failure has returned by now, so it wins over a short write planned for the
        // same use.
        if constexpr (call == host_call::write) {
            if (counted) return short_write(args...);
        }
        // The shifted clock and the queue overflow do not ask for counted: they hold even while a
        // scope is set.
        if constexpr (call == host_call::clock_gettime) return moved_clock(args...);
        if constexpr (call == host_call::read_events) {
            if (overflow_next) return overflowed(args...);
        }
        return (real_calls.*member)(args...);
    }
    static int moved_clock(clockid_t clock, timespec* now) {
        int result = real_calls.clock_gettime(clock, now);
        // Only the wall clock moves; intervals measured on other clocks stay true.
        if (result == 0 && clock == CLOCK_REALTIME) now->tv_sec += clock_ahead;
        return result;
    }
    // The one event the kernel queues when it had to drop events: what
    // was queued is dropped as the kernel drops it.
    static Result overflowed(int fd, void* buffer, std::size_t count) {
        // Ends when a read returns 0 or fails, so the queue's descriptor has to be non-blocking;
        // otherwise the loop would wait for new events.
        while (real_calls.read_events(fd, buffer, count) > 0) {
        }
        inotify_event event{};
        event.wd = -1;
        event.mask = IN_Q_OVERFLOW;
        if (count < sizeof event) {
            errno = EINVAL;
            return -1;
        }
        overflow_next = false;
        std::memcpy(buffer, &event, sizeof event);
        return static_cast<Result>(sizeof event);
    }
    static Result short_write(int fd, const void* buffer, std::size_t count) {
        // failing() has just counted this write, so uses is its own number. With short_at 2 and
        // short_bytes 100, the second write of 4096 bytes moves 100, and one of 60 bytes goes
        // through whole.
        unsigned nth = plans[static_cast<std::size_t>(host_call::write)].uses;
        if (nth == short_at && count > short_bytes) count = short_bytes;
        return real_calls.write(fd, buffer, count);
    }
};

constexpr host_call_table seams = {
#define TORV_HOST_CALL_SEAM(name, result, parameters) \
    .name = seam<host_call::name, &host_call_table::name>::use,
    TORV_HOST_CALLS(TORV_HOST_CALL_SEAM)
#undef TORV_HOST_CALL_SEAM
};

void start_counting() {
    // The wrappers are in place already, so earlier plans and counts stay and several faults can
    // be combined.
    if (sys.open == seams.open) return;
    for (plan& p : plans)
        p = plan{};
    short_at = 0;
    clock_ahead = 0;
    overflow_next = false;
    scope.clear();
    sys = seams;
}

}  // namespace

void fail(host_call call, int error, unsigned nth, unsigned times) {
    start_counting();
    // A planned fault meets the call itself, never an answer remembered
    // from before.
    forget_stored_attributes();
    forget_free_space();
    forget_all_descriptions();
    plan& p = plans[static_cast<std::size_t>(call)];
    // Counted from the uses so far: after 5 uses, nth 3 and times 2 give fail_at 8 and fail_until
    // 9. A second plan for the same call replaces the first.
    p.fail_at = p.uses + nth;
    p.fail_until = times == every_use ? 0 : p.fail_at + times - 1;
    p.error = error;
}

void write_short(unsigned nth, std::size_t bytes) {
    start_counting();
    forget_free_space();
    // Counts on the same number as faults planned on write. Only one short write is held at a
    // time; a later one replaces it.
    short_at = plans[static_cast<std::size_t>(host_call::write)].uses + nth;
    short_bytes = bytes;
}

void before_use(host_call call, unsigned nth, void (*action)()) {
    start_counting();
    forget_free_space();
    plan& p = plans[static_cast<std::size_t>(call)];
    p.act_at = p.uses + nth;
    p.action = action;
}

void only_below(const char* host_dir, bool opens_that_write) {
    start_counting();
    // Resolved because the paths read from /proc/self/fd are free of symbolic links, and scope is
    // compared with them as text. Called directly, not through sys, so it is no counted use. A
    // directory that cannot be resolved is kept as spelled.
    char* real = realpath(host_dir, nullptr);
    scope = real != nullptr ? real : host_dir;
    std::free(real);
    scope_opens_that_write = opens_that_write;
}

void overflow_queue() {
    start_counting();
    overflow_next = true;
}

void move_clock(int64_t seconds) {
    start_counting();
    // Moves add up: 2 and then 3 seconds put the clock 5 ahead until reset.
    clock_ahead += seconds;
}

unsigned uses(host_call call) {
    return plans[static_cast<std::size_t>(call)].uses;
}

void reset() {
    // With the library's functions back in the table, the next planned fault makes
    // start_counting() begin afresh from zero.
    sys = real_calls;
    forget_free_space();
    for (plan& p : plans)
        p = plan{};
    short_at = 0;
    clock_ahead = 0;
    overflow_next = false;
    scope.clear();
}

}  // namespace host::dos::faults

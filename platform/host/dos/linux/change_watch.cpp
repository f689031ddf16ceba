// The host's inotify descriptor and what its events say.
#include "platform/host/dos/linux/change_watch.h"

#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/host/dos/linux/host_calls.h"
#include "platform/host/dos/linux/root_way.h"
#include "platform/host/dos/linux/wake_flags.h"

namespace host::dos {

namespace {

// The name events, the directory's own ones, and nothing through a link
// or for a name already unlinked but still open.
constexpr uint32_t watched_events = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB |
                                    IN_MODIFY | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF |
                                    IN_DONT_FOLLOW | IN_EXCL_UNLINK | IN_ONLYDIR;

int queue = -1;
// A file system mounted over a watched directory, or taken away from it,
// changes what its path holds without a word on the queue. The mount
// table's descriptor tells a look of every change of the table since the
// last look; without it no watch is trusted.
int mount_table = -1;
// The queue and the mount table in one set: a look at the set costs one
// call that examines neither while nothing happened (the kernel puts a
// member on the set's ready list in the changing program's own call), where
// a poll of the two asks each of them every time. Every service that
// answers from what is trusted looks: a thousand find-nexts in a row.
int ready_set = -1;

enum member : uint32_t { of_mount_table, of_queue, of_ways };

bool join_set(int fd, uint32_t events, member which) {
    epoll_event e{};
    e.events = events;
    e.data.u32 = which;
    return sys.epoll_ctl(ready_set, EPOLL_CTL_ADD, fd, &e) == 0;
}

// A test that plants faults in the calls, or counts them, sees every look
// ask the kernel, as it did before the set's wakes were flagged.
bool looks_are_the_library_s() {
    return sys.epoll_wait == real_calls.epoll_wait;
}

// A look at the set while nothing woke it answers from the flags.
void flag_the_set() {
    if (looks_are_the_library_s() && flag_wakes_of(queue, POLLIN)) flag_mount_table_changes();
}

void close_queue() {
    drop_wake_flags();
    for (int* fd : {&ready_set, &queue, &mount_table}) {
        if (*fd >= 0) sys.close(*fd);
        *fd = -1;
    }
}

// Made whole before the first watch, so that a change of the mount table
// that joining the set takes in is one from before any watch.
bool open_queue(int& error) {
    if (ready_set >= 0) return true;
    mount_table = sys.open_mount_table("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC, 0);
    if (mount_table >= 0) queue = sys.inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (queue >= 0) ready_set = sys.epoll_create1(EPOLL_CLOEXEC);
    if (ready_set >= 0 && join_set(mount_table, EPOLLPRI, of_mount_table) &&
        join_set(queue, EPOLLIN, of_queue)) {
        flag_the_set();
        return true;
    }
    error = errno;
    close_queue();
    return false;
}

// What one look at the set says: whether the mount table changed (a look
// that cannot say counts as a change), and whether the queue may hold
// events.
struct queue_state {
    bool mounts_changed;
    bool events;
    bool way_events;  // on the drives' ways (root_way.h), in a queue of their own
};

queue_state look_at_queue() {
    if (looks_are_the_library_s() && !woken_since_lowered()) return {false, false, false};
    lower_wake_flags();
    epoll_event ready[3];
    int count = sys.epoll_wait(ready_set, ready, 3, 0);
    if (count < 0) return {true, true, true};
    queue_state state{false, false, false};
    for (int i = 0; i < count; ++i) {
        if (ready[i].data.u32 == of_mount_table) state.mounts_changed = true;
        if (ready[i].data.u32 == of_queue) state.events = true;
        if (ready[i].data.u32 == of_ways) state.way_events = true;
    }
    return state;
}

change_event event_of(const inotify_event& e) {
    std::string_view name = e.len > 0 ? std::string_view(e.name, strnlen(e.name, e.len)) : std::string_view{};
    bool is_directory = (e.mask & IN_ISDIR) != 0;
    if (e.mask & IN_Q_OVERFLOW) return {e.wd, change_kind::overflow, false, {}};
    if (e.mask & (IN_IGNORED | IN_UNMOUNT)) return {e.wd, change_kind::gone, false, {}};
    if (e.mask & (IN_DELETE_SELF | IN_MOVE_SELF)) return {e.wd, change_kind::self, false, {}};
    if (name.empty()) return {e.wd, change_kind::self, false, {}};
    if (e.mask & (IN_CREATE | IN_MOVED_TO)) return {e.wd, change_kind::added, is_directory, name};
    if (e.mask & (IN_DELETE | IN_MOVED_FROM)) return {e.wd, change_kind::removed, is_directory, name};
    return {e.wd, change_kind::changed, is_directory, name};
}

void drain_queue(void (*apply)(const change_event& event)) {
    alignas(inotify_event) static char buffer[64 * 1024];
    for (;;) {
        ssize_t length = sys.read_events(queue, buffer, sizeof buffer);
        if (length < 0 && errno == EINTR) continue;
        if (length < 0 && errno == EAGAIN) return;
        if (length <= 0) {
            apply({-1, change_kind::overflow, false, {}});
            return;
        }
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= length;) {
            const auto& e = *reinterpret_cast<const inotify_event*>(buffer + at);
            apply(event_of(e));
            at += static_cast<ssize_t>(sizeof(inotify_event) + e.len);
        }
        // A read that left room for the longest event emptied the queue:
        // whatever was queued before the drain began is applied.
        if (static_cast<std::size_t>(length) + sizeof(inotify_event) + NAME_MAX + 1 <= sizeof buffer) return;
    }
}

}  // namespace

int watch_directory(const std::string& host_dir, int& error) {
    if (!open_queue(error)) return -1;
    int watch = sys.inotify_add_watch(queue, host_dir.c_str(), watched_events);
    if (watch < 0) error = errno;
    return watch;
}

void release_watch(int watch) {
    if (queue >= 0 && watch >= 0) sys.inotify_rm_watch(queue, watch);
}

bool watching_changes() {
    return ready_set >= 0;
}

bool join_change_set(int fd) {
    if (ready_set < 0 || !join_set(fd, EPOLLIN, of_ways)) return false;
    if (looks_are_the_library_s()) flag_wakes_of(fd, POLLIN);
    return true;
}

void drain_events(void (*apply)(const change_event& event)) {
    if (ready_set < 0) return;
    queue_state state = look_at_queue();
    if (state.mounts_changed) apply({-1, change_kind::overflow, false, {}});
    if (state.events) drain_queue(apply);
    if (state.way_events) read_way_events();
}

void close_watches() {
    close_way_watches();
    close_queue();
}

}  // namespace host::dos

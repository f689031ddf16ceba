// The host's inotify descriptor and what its events say.
#include "platform/host/dos/linux/change_watch.h"

#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/host/dos/linux/host_calls.h"
#include "platform/host/dos/linux/root_way.h"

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
// table's descriptor tells a poll of every change of the table since the
// last poll; without it no watch is trusted.
int mount_table = -1;

bool open_queue(int& error) {
    if (queue >= 0) return true;
    if (mount_table < 0) mount_table = sys.open_mount_table("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC, 0);
    if (mount_table < 0) {
        error = errno;
        return false;
    }
    queue = sys.inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (queue >= 0) return true;
    error = errno;
    return false;
}

// What one poll of the mount table and the queue together says: whether
// the table changed (a poll that cannot say counts as a change), and
// whether the queue may hold events. One call, where every service that
// answers from what is trusted asks: a thousand find-nexts in a row.
struct queue_state {
    bool mounts_changed;
    bool events;
    bool way_events;  // on the drives' ways (root_way.h), in a queue of their own
};

queue_state poll_queue() {
    pollfd fds[3] = {{mount_table, POLLPRI, 0}, {queue, POLLIN, 0}, {way_queue(), POLLIN, 0}};
    int ready = sys.poll_mount_table(fds, 3, 0);
    if (ready < 0) return {true, true, true};
    return {ready > 0 && (fds[0].revents & (POLLPRI | POLLERR)) != 0, ready > 0 && fds[1].revents != 0,
            ready > 0 && fds[2].revents != 0};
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
    return queue >= 0 && mount_table >= 0;
}

void drain_events(void (*apply)(const change_event& event)) {
    if (queue < 0) return;
    queue_state state = poll_queue();
    if (state.mounts_changed) apply({-1, change_kind::overflow, false, {}});
    if (state.events) drain_queue(apply);
    if (state.way_events) read_way_events();
}

void close_watches() {
    close_way_watches();
    if (queue >= 0) sys.close(queue);
    if (mount_table >= 0) sys.close(mount_table);
    queue = -1;
    mount_table = -1;
}

}  // namespace host::dos

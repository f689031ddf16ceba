// The drives' ways, looked at and watched.
#include "platform/host/dos/linux/root_way.h"

#include "platform/host/dos/linux/change_watch.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <map>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

namespace host::dos {

namespace {

// A directory's own moves and deletion only; a link on the way is not
// followed, and no watch is had on anything but a directory. Not its
// attributes: a watch for those makes the kernel mark every cached entry
// of the directory, which took 150 ms for a busy /tmp at each start. A
// change of a way's rights leads nowhere else; the next call that goes
// through it meets the refusal itself.
constexpr uint32_t way_events = IN_MOVE_SELF | IN_DELETE_SELF | IN_DONT_FOLLOW | IN_ONLYDIR | IN_EXCL_UNLINK;

int queue = -1;
uint64_t generation = 1;
// The roots whose ways were tried since the last change on a way: whether
// the queue watches every directory of each (one that could not be had is
// not asked for again until then).
std::map<std::string, bool> tried;

// The names of the drives' roots, by the watch of the directory that holds
// them.
std::map<int, std::set<std::string, std::less<>>> deleted_names;

bool is_deleted_root(const inotify_event& e) {
    auto names = deleted_names.find(e.wd);
    return names != deleted_names.end() &&
           names->second.count(std::string_view(e.name, strnlen(e.name, e.len))) != 0;
}

// A change on a way: every way is watched anew when next needed, so that
// no watch is left on a directory that has gone elsewhere.
void way_changed() {
    close_way_watches();
}

// The directories of the way to root, "/" first and root last.
std::vector<std::string> way_of(const std::string& root) {
    std::vector<std::string> way{"/"};
    for (std::size_t at = 0;;) {
        while (at < root.size() && root[at] == '/')
            ++at;
        if (at >= root.size()) return way;
        std::size_t end = std::min(root.find('/', at), root.size());
        std::string next = way.size() == 1 ? std::string{} : way.back();
        next += '/';
        next.append(root, at, end - at);
        way.push_back(std::move(next));
        at = end;
    }
}

// Without openat2 (an older kernel, a sandbox that refuses it): every
// directory of the way looked at in turn, none of them followed.
root_look look_step_by_step(const std::string& root, struct stat& st, int& error) {
    for (const std::string& directory : way_of(root)) {
        if (sys.lstat(directory.c_str(), &st) != 0) {
            error = errno;
            return root_look::failed;
        }
        if (S_ISLNK(st.st_mode)) return root_look::link_on_the_way;
    }
    return root_look::found;
}

}  // namespace

root_look look_without_links(const std::string& root, struct stat& st, int& error) {
    open_how how{};
    how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS;
    int fd;
    // EAGAIN: a rename somewhere on the system while the kernel walked.
    for (int tries = 0;; ++tries) {
        fd = sys.openat2(AT_FDCWD, root.c_str(), &how, sizeof how);
        if (fd >= 0 || errno != EAGAIN || tries == 8) break;
    }
    if (fd < 0) {
        error = errno;
        if (error == ENOSYS || error == EPERM || error == EINVAL || error == E2BIG)
            return look_step_by_step(root, st, error);
        return error == ELOOP ? root_look::link_on_the_way : root_look::failed;
    }
    root_look look = root_look::found;
    if (sys.fstat(fd, &st) != 0) {
        error = errno;
        look = root_look::failed;
    }
    sys.close(fd);
    return look;
}

bool watch_way(const std::string& root) {
    auto [known, fresh] = tried.try_emplace(root, false);
    if (!fresh) return known->second;
    if (queue < 0) {
        queue = sys.inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (queue >= 0 && !join_change_set(queue)) {
            sys.close(queue);
            queue = -1;
        }
    }
    if (queue < 0) return false;
    std::vector<std::string> way = way_of(root);
    for (const std::string& directory : way)
        if (sys.inotify_add_watch(queue, directory.c_str(), way_events | IN_MASK_ADD) < 0) return false;
    if (way.size() > 1) {
        // The root's parent hears of its deletion at once; the root itself
        // hears nothing while it is held open.
        const std::string& parent = way[way.size() - 2];
        int watch = sys.inotify_add_watch(queue, parent.c_str(), way_events | IN_DELETE | IN_MASK_ADD);
        if (watch < 0) return false;
        deleted_names[watch].emplace(way.back().substr(way.back().rfind('/') + 1));
    }
    known->second = true;
    return true;
}

uint64_t way_generation() {
    return generation;
}

void read_way_events() {
    if (queue < 0) return;
    alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
    for (;;) {
        ssize_t length = sys.read_events(queue, buffer, sizeof buffer);
        if (length < 0 && errno == EINTR) continue;
        if (length < 0 && errno == EAGAIN) return;
        if (length <= 0) return way_changed();
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= length;) {
            const auto& e = *reinterpret_cast<const inotify_event*>(buffer + at);
            // A named event is about an entry of a directory on the way:
            // the way's next directory reports its own changes itself, but
            // for a deletion while it is held open.
            if (e.len == 0 || ((e.mask & IN_DELETE) && is_deleted_root(e))) return way_changed();
            at += static_cast<ssize_t>(sizeof(inotify_event) + e.len);
        }
        if (static_cast<std::size_t>(length) + sizeof(inotify_event) + NAME_MAX + 1 <= sizeof buffer) return;
    }
}

void close_way_watches() {
    if (queue >= 0) sys.close(queue);
    queue = -1;
    tried.clear();
    deleted_names.clear();
    ++generation;
}

}  // namespace host::dos

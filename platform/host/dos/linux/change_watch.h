// The kernel's word on what changed in the directories the host holds
// listings of: one inotify descriptor for the whole host, a watch a
// directory. The kernel queues an event inside the changing program's own
// system call, so a change finished before a DOS call starts is in the
// queue when that call looks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace host::dos {

enum class change_kind : uint8_t {
    added,     // a name came into the directory (created, moved in)
    removed,   // a name left it (deleted, moved out)
    changed,   // a named entry's contents or attributes changed
    self,      // the directory itself was moved, deleted or its attributes changed
    gone,      // the watch ended (the directory is gone, its file system unmounted)
    overflow,  // the kernel dropped events: anything may have changed
};

struct change_event {
    int watch;
    change_kind kind;
    bool is_directory;      // the named entry is a directory
    std::string_view name;  // empty for the directory's own events
};

// A watch on the directory host_dir (a link is not followed), or -1 with
// the host's error code in error (ENOSPC: the watch limit is reached).
int watch_directory(const std::string& host_dir, int& error);
void release_watch(int watch);

// Every event queued now, in order, to apply. A queue that cannot be read,
// and a change of the mount table (a file system mounted over a directory
// or taken away sends no event), are reported as an overflow.
void drain_events(void (*apply)(const change_event& event));

// The queue and the mount table are open: a drain takes in every change
// of what is watched.
bool watching_changes();
// Another queue of watches (the drives' ways) looked at with this one:
// each drain takes in its events too. False when it cannot join.
bool join_change_set(int fd);

// Closes the descriptor and every watch with it (the drives' ways' too).
void close_watches();

}  // namespace host::dos

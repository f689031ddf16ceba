// The way from "/" to a drive's root: a look at the root that follows no
// symbolic link on the way, and watches on every directory of the way for
// their own moves and deletion (the root's deletion is heard in its
// parent, as a directory held open hears of its own only when the last
// holder lets go), in an inotify queue of their own. While none of them
// moved or went, the way leads to the directory it led to: a rename of a
// directory above a drive's root sends no event to any watch of a listing.
#pragma once

#include <cstdint>
#include <string>

#include "platform/host/dos/linux/host_calls.h"

namespace host::dos {

enum class root_look {
    found,            // st describes the root
    link_on_the_way,  // a symbolic link lies on the way (or is the root)
    failed,           // error holds the host's error code
};
root_look look_without_links(const std::string& root, struct stat& st, int& error);

// Watches on every directory of the way to root, root included, unless
// they are held already; false when one cannot be had (a link on the way
// among the reasons).
bool watch_way(const std::string& root);
// A number that changes with every change on a watched way (and whenever
// the way's watches are given up): the ways must be watched again then.
uint64_t way_generation();

// The way's events, taken in when a drain of the change queue finds that
// the way's queue holds some.
void read_way_events();

// Every way's watch given up (a new run).
void close_way_watches();

}  // namespace host::dos

/*
 * Records the lstat result of a tree's entries in a map keyed by path, and later writes two of the
 * recorded times back to the nanosecond.
 */
#include "stamp_times.h"

#include <fcntl.h>

void put_times_back(const stamp_times& times) {
    struct stat st;
    for (const auto& [path, before] : times) {
        if (lstat(path.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) continue;
        timespec both[2] = {before.st_atim, before.st_mtim};
        utimensat(AT_FDCWD, path.c_str(), both, AT_SYMLINK_NOFOLLOW);
    }
}

stamp_times times_below(const std::filesystem::path& top) {
    stamp_times times;
    struct stat st;
    // The recursive iterator does not yield its starting directory, so top is entered separately.
    if (lstat(top.c_str(), &st) == 0) times[top] = st;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(top, error))
        if (lstat(entry.path().c_str(), &st) == 0) times[entry.path()] = st;
    return times;
}

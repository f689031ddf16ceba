// The times of a tree, taken and put back: a change made by another program
// within one tick of the stamps, so that its directories and files show the
// times they had before it (only their change times can tell).
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <map>

using stamp_times = std::map<std::filesystem::path, struct stat>;

// Every entry below top, top itself too, as lstat sees it.
stamp_times times_below(const std::filesystem::path& top);
// The access and modification times back on every entry still there (a
// link keeps its own).
void put_times_back(const stamp_times& times);

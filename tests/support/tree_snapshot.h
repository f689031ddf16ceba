// What a directory tree holds, to compare before and after: every entry
// below the root with its type, and for files their size, modification
// time, permissions and content (for links, where they point).
#pragma once

#include <map>
#include <string>

using tree_snapshot = std::map<std::string, std::string>;

// Paths relative to root; an empty snapshot when root does not exist.
tree_snapshot snapshot_of(const std::string& root);
// The entries that differ, one a line ("changed", "gone" or "new" and the
// path); empty when the trees are alike.
std::string snapshot_differences(const tree_snapshot& before, const tree_snapshot& after);

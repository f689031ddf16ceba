/*
 * Turns each entry of a tree into one string, kept in a map under its relative path, so that
 * comparing two trees comes down to comparing strings. Looking up each map's paths in the other
 * then finds what is gone, changed or new.
 */
#include "tree_snapshot.h"

#include <filesystem>

#include "read_file.h"

namespace fs = std::filesystem;

namespace {

std::string state_of(const fs::directory_entry& entry) {
    std::error_code ignored;
    // Describes a link itself and not its target, so the link test below can succeed.
    const fs::file_status status = entry.symlink_status(ignored);
    std::string state = std::to_string(static_cast<int>(status.type())) + " " +
                        std::to_string(static_cast<unsigned>(status.permissions()));
    if (fs::is_symlink(status)) return state + " -> " + fs::read_symlink(entry.path(), ignored).string();
    // A directory's modification time is left out: a file added to it shows as new, without the
    // directory showing as changed.
    if (!fs::is_regular_file(status)) return state;
    state += " " + std::to_string(entry.file_size(ignored)) + " " +
             std::to_string(entry.last_write_time(ignored).time_since_epoch().count()) + " ";
    return state + read_file(entry.path().string());
}

}  // namespace

tree_snapshot snapshot_of(const std::string& root) {
    tree_snapshot tree;
    std::error_code error;
    // An error ends the walk and keeps the entries gathered so far.
    for (auto it = fs::recursive_directory_iterator(root, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error))
        tree[it->path().lexically_relative(root).string()] = state_of(*it);
    return tree;
}

std::string snapshot_differences(const tree_snapshot& before, const tree_snapshot& after) {
    std::string differences;
    for (const auto& [path, state] : before) {
        auto now = after.find(path);
        if (now == after.end()) {
            differences += "gone " + path + "\n";
        } else if (now->second != state) {
            differences += "changed " + path + "\n";
        }
    }
    for (const auto& [path, state] : after)
        if (before.find(path) == before.end()) differences += "new " + path + "\n";
    return differences;
}

// The size of a directory tree. The walk goes depth first through DOS's
// searches (panel/tree_walk.h): the subdirectories first, then the files.
#include "panel/tree_size.h"

#include <cstring>

#include "errors/error_codes.h"
#include "panel/disk_info.h"
#include "panel/paths.h"
#include "panel/tree_walk.h"
#include "platform/dos.h"

uint64_t tree_clusters = 0;

namespace {

constexpr uint8_t directories_and_files = 0x10;
constexpr uint32_t directory_entry_bytes = 32;
// The largest figure there is; the one above it means "no figures".
constexpr uint64_t largest_figure = disk_failed - 1;

// Adds "\name" when the subdirectory's own search text will still fit.
bool append_subdirectory(char* path, const char* name) {
    std::size_t length = std::strlen(path);
    bool has_backslash = ends_with_backslash(path) != 0;
    std::size_t name_length = std::strlen(name);
    std::size_t new_length = length + (has_backslash ? 0 : 1) + name_length;
    if (new_length + 4 + 1 > static_cast<std::size_t>(full_path_size)) return false;
    if (!has_backslash) path[length++] = '\\';
    std::memcpy(path + length, name, name_length + 1);
    return true;
}

bool still_going() {
    if (error_code != no_error) return false;
    poll_user_break();
    return error_code == no_error;
}

void count_files(char* path, std::size_t base, uint32_t cluster);

void walk_tree(char* path, uint32_t cluster) {
    std::size_t base = std::strlen(path);
    if (!append_search_text(path)) return;
    dos_find_record found;
    bool more = find_file(path, found, directories_and_files);
    path[base] = '\0';
    while (more && still_going()) {
        if (walk_entry_of(found) == walk_entry::subdirectory) {
            // A tree deeper than a DOS path can name is not entered: the
            // figure would leave part of it out.
            if (!append_subdirectory(path, found.name)) {
                error_code = error::drive_or_name;
                break;
            }
            ++tree_clusters;
            walk_tree(path, cluster);
            path[base] = '\0';
            if (error_code != no_error) break;
        }
        more = find_next_file(found);
    }
    count_files(path, base, cluster);
}

// Pass 2: every file of the directory, hidden and system ones too, in
// whole clusters, and the clusters its directory entries fill.
void count_files(char* path, std::size_t base, uint32_t cluster) {
    if (error_code != no_error || !append_search_text(path)) return;
    dos_find_record found;
    bool more = find_file(path, found);
    path[base] = '\0';
    uint32_t files = 0;
    while (more && still_going()) {
        if (walk_entry_of(found) == walk_entry::file) {
            tree_clusters += found.size / cluster + (found.size % cluster != 0 ? 1 : 0);
            ++files;
        }
        more = find_next_file(found);
    }
    tree_clusters += files * directory_entry_bytes / cluster;
}

}  // namespace

uint64_t dir_tree_bytes(char* path) {
    poll_user_break();
    uint32_t cluster = disk_query.cluster;
    if (cluster == 0 && error_code == no_error) error_code = error::drive_or_name;
    if (error_code != no_error) return 0;
    // Guarded as a whole: a medium that fails during the walk ends it with
    // its own message instead of DOS's prompt.
    dos_vector previous = critical_guard_begin();
    walk_tree(path, cluster);
    uint16_t critical = critical_guard_end(previous);
    if (critical != no_error && error_code == no_error) error_code = static_cast<int16_t>(critical);
    if (tree_clusters > largest_figure / cluster) return largest_figure;
    return tree_clusters * cluster;
}

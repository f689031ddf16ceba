#include "fileops/directory_copy.h"

#include <cstring>

#include "errors/error_codes.h"
#include "fileops/copy_one_file.h"
#include "fileops/message_line.h"
#include "fileops/path_compare.h"
#include "panel/destination_prompts.h"
#include "panel/disk_info.h"
#include "panel/file_entries.h"
#include "panel/find_file.h"
#include "panel/paths.h"
#include "panel/size_display.h"
#include "panel/tree_walk.h"
#include "panel/typed_long_names.h"
#include "platform/dos.h"
#include "screen/keyboard.h"
#include "screen/line_editor.h"
#include "screen/speaker.h"

namespace {

constexpr int dest_path_size = full_path_size;
constexpr int note_ticks = 20;

// What stands at path, as path_kind tells it, asked with 4300h instead of
// a search: the walk probes between finding a directory and making its
// copy, and a search there would make the host forget which directory was
// found, and with it the host name the copy keeps.
path_is kind_at(const char* path) {
    if (std::strlen(path) == 3) return path_is::directory;
    dos_result r = dos_get_attributes(path);
    if (r.carry) return path_is::nothing;
    return (r.ax & dos_attr::directory) != 0 ? path_is::directory : path_is::file;
}

// The next backslash after position from, double-byte aware; -1 when none.
int next_backslash(const char* text, int from) {
    int i = 0;
    while (text[i] != '\0') {
        if (i > from && text[i] == '\\') return i;
        i += character_length(text, i);
    }
    return -1;
}

// A level that could not be made: no room on the drive, or a bad name.
void level_refused(const char* path) {
    disk_info(path[0], 1);
    error_code = disk_query.free == 0 ? error::disk_full : error::drive_or_name;
}

// A level named long is made under that name where DOS has long names.
dos_result make_directory(const char* path) {
    char scratch[component_size];
    const char* name = path + last_component(path, scratch) + 1;
    if (is_long_component(name)) {
        dos_result made = dos_long_make_dir(path);
        if (!made.carry || made.ax != dos_error::no_long_names) return made;
    }
    return dos_make_dir(path);
}

void make_one_level(const char* path, int& result) {
    dos_vector previous = critical_guard_begin();
    dos_result r = make_directory(path);
    error_code = static_cast<int16_t>(critical_guard_end(previous));
    if (r.carry && r.ax == dos_error::path_not_found) {
        level_refused(path);
    } else if (r.carry && r.ax == dos_error::access_denied && error_code == no_error) {
        // DOS says the same for a directory that is there, a file in its
        // place and a disk too full for one more directory; only the first
        // lets the copy go on.
        path_is kind = kind_at(path);
        if (kind == path_is::directory)
            result = 3;
        else if (kind == path_is::file)
            error_code = error::drive_or_name;
        else
            level_refused(path);
    } else {
        result = 1;
    }
}

// A subdirectory of the walk: made (or found) below dest_path, then walked.
void copy_subdirectory(char* source_path, int source_base, char* dest_path, const char* name) {
    int dest_length = length_of(dest_path);
    append_backslash(dest_path, dest_path_size);
    if (error_code == no_error && append_text(dest_path, name, dest_path_size)) {
        path_is kind = kind_at(dest_path);
        if (kind == path_is::nothing) {
            if (make_dir_path(dest_path) == 1) show_dir_message(dest_path, 1);
        } else if (kind == path_is::file) {
            error_code = error::drive_or_name;
        }
        source_path[source_base] = '\0';
        if (error_code == no_error && append_text(source_path, name, source_dir_size))
            copy_tree(source_path, dest_path);
    }
    dest_path[dest_length] = '\0';
}

// A file of the walk; source_path then ends with its directory's backslash.
void copy_walked_file(char* source_path, int source_base, char* dest_path, const dos_find_record& walk) {
    source_path[source_base] = '\0';
    use_walked_source(&walk);
    copy_one_file(source_path, dest_path, walk.name, -1, 1);
    use_walked_source(nullptr);
    show_destination_free(dest_path);
}

// One step of the walk: find first with a pattern, find next without. A
// disk that fails during the walk ends the copy with its critical error in
// error_code: taken for the end of the directory, it would leave the rest
// of the tree behind and report success.
bool walk_step(const char* pattern, dos_find_record& walk) {
    dos_vector previous = critical_guard_begin();
    bool found = pattern != nullptr ? find_file(pattern, walk) : find_next_file(walk);
    uint16_t critical = critical_guard_end(previous);
    if (critical != no_error && error_code == no_error) error_code = static_cast<int16_t>(critical);
    return found;
}

}  // namespace

int make_dir_path(char* path) {
    int result = 1;
    int start = 2;
    while (start >= 0 && error_code == no_error) {
        int cut = next_backslash(path, start);
        if (cut >= 0) path[cut] = '\0';
        make_one_level(path, result);
        if (cut >= 0) path[cut] = '\\';
        start = cut;
    }
    return error_code == no_error ? result : -1;
}

void copy_tree(char* source_path, char* dest_path) {
    poll_user_break();
    if (error_code != no_error) return;
    int source_length = length_of(source_path);
    if (append_search_text(source_path, source_dir_size)) {
        // Where the directory's entries' names go: in place of the "*.*".
        int source_base = length_of(source_path) - 3;
        dos_find_record walk{};
        bool found = walk_step(source_path, walk);
        // Below a root every directory lists "." and "..": nothing found
        // there means the directory went away after the command began (its
        // medium taken out, say). Taken for an empty one, the copy would
        // report success with nothing copied.
        if (!found && source_length > 3 && error_code == no_error) error_code = error::drive_or_name;
        while (found && error_code == no_error) {
            walk_entry kind = walk_entry_of(walk);
            if (kind == walk_entry::subdirectory)
                copy_subdirectory(source_path, source_base, dest_path, walk.name);
            else if (kind == walk_entry::file)
                copy_walked_file(source_path, source_base, dest_path, walk);
            source_path[source_base] = '\0';
            if (error_code == no_error) (void)append_text(source_path, "*.*", source_dir_size);
            found = error_code == no_error && walk_step(nullptr, walk);
        }
    }
    source_path[source_length] = '\0';
}

void show_dir_message(const char* text, int made) {
    blank_message_line();
    char note[message_text_size];
    if (made) {
        build_message(note, "Directory ", text, " is Made.");
        (void)show_message(note);
        show_destination_free(text);
    } else {
        (void)show_message("Directory Copy Success");
    }
    settle_keys(note_ticks);
    blank_message_line();
}

copy_outcome dircopy_branch(char* source_dir) {
    if (ask_path("[Dircopy] Input Drive, Path > ") != 1)
        return error_code == no_error ? copy_outcome::user_break : copy_outcome::nothing;
    bool drive_entry = cursor_index < drive_entry_count;
    char source[source_dir_size] = "";
    if (drive_entry) {
        copy_entry_name(source, cursor_index, sizeof source);
    } else {
        copy_text(source, source_dir, source_dir_size - 1);
        append_backslash(source, sizeof source);
        append_entry_name(source, cursor_index, sizeof source);
    }
    if (error_code != no_error) return copy_outcome::nothing;
    if (!confirm("[Dircopy]", " to ", input_line, 1)) return copy_outcome::nothing;
    if (same_path_error(source, input_line)) return copy_outcome::nothing;
    if (path_kind(input_line, "") == path_is::file || (drive_entry && source[0] == input_line[0]))
        return copy_outcome::nothing;
    // A destination inside the tree would be walked into as it is made.
    if (relation_of(source, input_line) != path_relation::apart) {
        error_code = error::drive_or_name;
        return copy_outcome::nothing;
    }
    disk_info(source[0], 1);
    if (error_code == no_error && make_dir_path(input_line) == 1) show_dir_message(input_line, 1);
    if (error_code == no_error) copy_tree(source, input_line);
    beep();
    if (error_code == no_error) show_dir_message("", 0);
    return copy_outcome::done;
}

// Path texts of the panel and the commands. Every scan walks the text
// character by character, so that the second byte of a double-byte
// character is never read as a backslash or a dot.
#include "panel/paths.h"

#include <cstring>

#include "errors/error_codes.h"
#include "panel/file_entries.h"
#include "panel/find_file.h"
#include "platform/dos.h"
#include "screen/keyboard.h"

char current_drive[4] = "C:";
char current_path[66] = "\\";
char resolved_drive[4] = "C:";
char resolved_path[66] = "\\";

namespace {

// 47h writes at most 63 characters and the NUL.
constexpr int dos_directory_size = 64;
constexpr int root_text_length = 3;  // "A:\"
constexpr int entry_name_size = 13;  // NAME.EXT

// Where the last character of text begins; -1 for an empty text.
int last_character_start(const char* text) {
    int last = -1;
    for (int i = 0; text[i] != '\0'; i += character_length(text, i))
        last = i;
    return last;
}

// The last (or first) single-byte character c; -1 when there is none.
int find_last(const char* text, char c) {
    int found = -1;
    for (int i = 0; text[i] != '\0'; i += character_length(text, i))
        if (text[i] == c) found = i;
    return found;
}

int find_first(const char* text, char c) {
    for (int i = 0; text[i] != '\0'; i += character_length(text, i))
        if (text[i] == c) return i;
    return -1;
}

// Appends text when all of it fits with the NUL; otherwise dest stays and
// the path is a name error.
bool append_bounded(char* dest, const char* text, int size) {
    int used = length_of(dest);
    int added = length_of(text);
    if (used + added >= size) {
        error_code = error::drive_or_name;
        return false;
    }
    std::memcpy(dest + used, text, static_cast<size_t>(added) + 1);
    return true;
}

bool copy_bounded(char* dest, const char* text, int size) {
    if (length_of(text) >= size) {
        error_code = error::drive_or_name;
        return false;
    }
    std::memcpy(dest, text, static_cast<size_t>(length_of(text)) + 1);
    return true;
}

void entry_name_text(int index, char* text) {
    const file_entry& entry = entry_table[index];
    copy_text(text, entry.name, sizeof entry.name);
    if (entry.ext[0] == '\0') return;
    int n = length_of(text);
    text[n] = '.';
    copy_text(text + n + 1, entry.ext, sizeof entry.ext);
}

// DOS's current directory of drive letter, guarded: a drive that is not
// ready gives its critical code, any other failure a name error.
bool read_drive_directory(char letter, char* directory) {
    dos_vector previous = critical_guard_begin();
    dos_result result = dos_get_current_dir(static_cast<uint8_t>(letter - 0x40), directory);
    uint16_t critical = critical_guard_end(previous);
    if (!result.carry) return true;
    error_code = critical != no_error ? static_cast<int16_t>(critical) : error::drive_or_name;
    return false;
}

bool is_drive_text(const char* text) {
    return text[0] >= 'A' && text[0] <= 'Z' && text[1] == ':';
}

}  // namespace

void copy_text(char* dest, const char* source, int max_chars, char stop) {
    int n = 0;
    for (; n < max_chars && source[n] != '\0' && source[n] != stop; ++n)
        dest[n] = source[n];
    dest[n] = '\0';
}

int append_text(char* dest, const char* text, int size) {
    return append_bounded(dest, text, size) ? 1 : 0;
}

int ends_with_backslash(const char* text) {
    int last = last_character_start(text);
    return last > 0 && text[last] == '\\' ? 1 : 0;
}

void append_backslash(char* text, int size) {
    if (std::strcmp(text, "\\") == 0 || ends_with_backslash(text)) return;
    (void)append_bounded(text, "\\", size);
}

void strip_backslash(char* text) {
    if (ends_with_backslash(text)) text[length_of(text) - 1] = '\0';
}

int join_path(char* out, const char* dir, const char* name, int size) {
    copy_text(out, "", 0);
    if (!append_text(out, dir, size)) return 0;
    append_backslash(out, size);
    if (error_code != no_error) return 0;
    return name[0] == '\0' ? 1 : append_text(out, name, size);
}

bool append_search_text(char* path, int size) {
    return append_bounded(path, ends_with_backslash(path) ? "*.*" : "\\*.*", size);
}

void append_entry_name(char* dest, int index, int size) {
    char name[entry_name_size];
    entry_name_text(index, name);
    (void)append_bounded(dest, name, size);
}

void copy_entry_name(char* dest, int index, int size) {
    char name[entry_name_size];
    entry_name_text(index, name);
    (void)copy_bounded(dest, name, size);
}

void split_name_ext(char* name, char* ext) {
    int dot = find_first(name, '.');
    ext[0] = '\0';
    if (dot >= 0) {
        copy_cut(ext, name + dot + 1, 3);
        name[dot] = '\0';
    }
    copy_cut(name, name, 8);
}

int fitting_bytes(const char* text, int room) {
    int shown = 0;
    while (text[shown] != '\0' && shown + character_length(text, shown) <= room)
        shown += character_length(text, shown);
    return shown;
}

int last_component(const char* path, char* out) {
    int backslash = find_last(path, '\\');
    copy_cut(out, backslash < 0 ? path : path + backslash + 1, component_size - 1);
    return backslash;
}

void cut_last_component(char* path) {
    int backslash = find_last(path, '\\');
    if (backslash >= 0) path[backslash] = '\0';
}

void current_dir_text(char* dest, int size) {
    if (!copy_bounded(dest, current_drive, size)) return;
    if (!append_bounded(dest, current_path, size)) dest[0] = '\0';
}

void set_drive(const char* text) {
    (void)dos_select_disk(static_cast<uint8_t>(text[0] - 'A'));
}

int change_dir(const char* path) {
    dos_result result = dos_change_dir(path);
    return result.carry && result.ax == dos_error::path_not_found ? -1 : 1;
}

int resolve_path(char* text) {
    upcase_text(text);
    if (!is_drive_text(text)) error_code = error::drive_or_name;
    if (error_code != no_error) return -1;
    char directory[dos_directory_size];
    if (!read_drive_directory(text[0], directory)) return -1;

    char path[full_path_size];
    const char* rest = text + 2;
    if (rest[0] == '\\') {
        if (!copy_bounded(path, rest, sizeof path)) return -1;
    } else {
        path[0] = '\\';
        path[1] = '\0';
        (void)append_bounded(path, directory, sizeof path);
        append_backslash(path, sizeof path);
        (void)append_bounded(path, rest, sizeof path);
    }
    strip_backslash(path);
    if (error_code != no_error) return -1;
    if (!copy_bounded(resolved_path, path, sizeof resolved_path)) return -1;
    resolved_drive[0] = text[0];
    resolved_drive[1] = ':';
    resolved_drive[2] = '\0';
    return 1;
}

void commit_resolved() {
    std::memcpy(current_drive, resolved_drive, sizeof current_drive);
    std::memcpy(current_path, resolved_path, sizeof current_path);
}

void reread_current_dir() {
    char text[root_text_length + dos_directory_size] = "A:\\";
    text[0] = static_cast<char>('A' + dos_get_default_drive());
    if (dos_get_current_dir(0, text + root_text_length).carry) text[root_text_length] = '\0';
    // The panel keeps its directory when DOS cannot give the drive's.
    if (resolve_path(text) == 1) commit_resolved();
    ensure_drive_entry(current_drive[0]);
}

int drive_ready(char letter, uint8_t* scratch) {
    char search[] = {letter, ':', '\\', '\0', '\0', '\0', '\0'};
    (void)append_search_text(search, sizeof search);
    void* caller_dta = dos_get_dta();
    dos_set_dta(scratch);
    dos_vector previous = critical_guard_begin();
    dos_result found = dos_find_first(search, dos_attr::any);
    uint16_t critical = critical_guard_end(previous);
    dos_set_dta(caller_dta);
    // A critical error counts even when the search failed: a drive that
    // could not be read is not ready.
    if (critical != no_error) return critical;
    // No file found (02h, 12h) is a ready, empty disk; a path DOS cannot
    // find (a drive it does not have) is not ready.
    if (found.carry && found.ax == dos_error::path_not_found) return error::drive_or_name;
    return no_error;
}

path_is path_kind(const char* dir, const char* name) {
    char path[full_path_size];
    bool fits =
        name[0] == '\0' ? copy_bounded(path, dir, sizeof path) : join_path(path, dir, name, sizeof path) != 0;
    if (!fits) return path_is::nothing;
    if (length_of(path) == root_text_length) return path_is::directory;
    dos_find_record record;
    if (!find_file(path, record)) return path_is::nothing;
    return (record.attr & dos_attr::directory) != 0 ? path_is::directory : path_is::file;
}

int parent_is_directory(const char* path) {
    char parent[full_path_size];
    if (!copy_bounded(parent, path, sizeof parent)) return 0;
    cut_last_component(parent);
    if (length_of(parent) == 2) append_backslash(parent, sizeof parent);
    return path_kind(parent, "") == path_is::directory ? 1 : 0;
}

int same_path_error(const char* a, const char* b) {
    if (!wild_match(a, b)) return 0;
    error_code = error::drive_or_name;
    return 1;
}

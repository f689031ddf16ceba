// A typed destination is made absolute against the panel's directory, or
// the typed drive's current directory, and its drive is tested before DOS
// is asked anything else about it.
#include "panel/destination_prompts.h"

#include <cstring>

#include "errors/error_codes.h"
#include "panel/disk_info.h"
#include "panel/file_entries.h"
#include "panel/find_file.h"
#include "panel/paths.h"
#include "panel/typed_long_names.h"
#include "platform/dos.h"
#include "screen/line_editor.h"

namespace {

constexpr int root_text_length = 3;  // "A:\"
constexpr int drive_text_length = 2;
constexpr uint8_t plain_archive = dos_attr::archive;

// A text typed without a drive is relative to the panel's directory; an
// answer that would not fit the buffer is a name error, not a cut path.
bool make_relative_to_panel() {
    char full[full_path_size];
    current_dir_text(full);
    append_backslash(full);
    if (length_of(full) + length_of(input_line) >= input_line_size) {
        error_code = error::drive_or_name;
        return false;
    }
    std::strcat(full, input_line);
    std::memcpy(input_line, full, static_cast<size_t>(length_of(full)) + 1);
    return true;
}

// The attribute of what path names; false when nothing is there.
bool find_attribute(const char* path, uint8_t& attr) {
    dos_find_record record = {};
    bool found = find_file(path, record);
    attr = record.attr;
    return found;
}

bool is_marked_file_of_panel(const char* directory, const char* name, const char* ext) {
    char panel[full_path_size];
    current_dir_text(panel);
    if (!wild_match(directory, panel)) return false;
    for (int i = 0; i < entry_count; ++i) {
        const file_entry& e = entry_table[i];
        if (e.mark != -1 && wild_match(e.name, name) && wild_match(e.ext, ext)) return true;
    }
    return false;
}

// Summed wide: marked files together may hold more than 32 bits count.
uint64_t marked_size_total() {
    uint64_t total = 0;
    for (int i = 0; i < entry_count; ++i)
        if (entry_table[i].mark != -1) total += entry_table[i].size;
    return total;
}

}  // namespace

int qualify_path(char* text) {
    uint8_t find_record[sizeof(dos_find_record)];
    error_code = static_cast<int16_t>(drive_ready(text[0], find_record));
    if (error_code != no_error) return -1;
    char kept[long_name_size];
    bool keep = shorten_typed_path(text, full_path_size, kept);
    if (resolve_path(text) == -1) return -1;
    char qualified[full_path_size];
    std::memcpy(qualified, resolved_drive, sizeof resolved_drive);
    std::strcat(qualified, resolved_path);
    std::memcpy(text, qualified, static_cast<size_t>(length_of(qualified)) + 1);
    if (keep) restore_typed_name(text, kept);
    return 1;
}

int ask_path(const char* prompt) {
    if (prompt_input(prompt) == -1) return -1;
    if ((input_line[0] == '\0' || input_line[1] != ':') && !make_relative_to_panel()) return -1;
    return qualify_path(input_line);
}

int ask_destination(const char* prompt, const char* title, const char* word) {
    if (ask_path(prompt) == -1) return 0;
    return confirm(title, word, input_line, 1);
}

int check_output_path(const char* path) {
    if (length_of(path) == root_text_length) return output_path::directory;
    // The name as DOS will cut it (8 and 3), so that a long spelling of a
    // marked file is still that file.
    char component[component_size];
    char name[full_path_size];
    char ext[4];
    copy_text(name, path + last_component(path, component) + 1, full_path_size - 1);
    split_name_ext(name, ext);
    char directory[full_path_size];
    copy_text(directory, path, full_path_size - 1);
    cut_last_component(directory);
    if (length_of(directory) == drive_text_length) append_backslash(directory);

    if (is_marked_file_of_panel(directory, name, ext)) return error::drive_or_name;
    if (path_kind(directory, "") != path_is::directory) return error::drive_or_name;
    disk_info(path[0], 1);
    if (marked_size_total() > disk_query.free) return error::disk_full;

    uint8_t attr = 0;
    if (!find_attribute(path, attr)) return output_path::new_file;
    if ((attr & dos_attr::directory) != 0) return output_path::directory;
    if (attr == plain_archive || attr == 0) return output_path::plain_file;
    return error::abnormal_attribute;
}

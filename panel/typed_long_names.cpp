// The long names of a typed path go to DOS's long-name service for their
// 8.3 form before anything else looks at the path: every routine after it
// (the drive test, resolving, the commands) works on 8.3 paths as always.
#include "panel/typed_long_names.h"

#include <cstring>

#include "errors/error_codes.h"
#include "panel/paths.h"
#include "platform/dos.h"
#include "screen/keyboard.h"

namespace {

// Besides control characters; "*" and "?" are left to DOS.
constexpr char not_in_8_3_names[] = " \"+,/:;<=>[\\]|";
constexpr int drive_text_length = 2;
constexpr int root_text_length = 3;

// 7160h with CL = 01h under the critical-error guard: a device error
// becomes the command's error code, as for every guarded service.
dos_result short_form_of(const char* path, char* short_path) {
    dos_vector previous = critical_guard_begin();
    dos_result r = dos_get_short_path_name(path, short_path);
    uint16_t critical = critical_guard_end(previous);
    if (critical != no_error && error_code == no_error) error_code = static_cast<int16_t>(critical);
    return r;
}

bool holds_long_name(const char* path) {
    char component[long_name_size];
    int length = 0;
    for (int i = drive_text_length;; ++i) {
        char c = path[i];
        if (c == '\\' || c == '\0') {
            component[length] = '\0';
            if (length > 0 && is_long_component(component)) return true;
            if (c == '\0') return false;
            length = 0;
            continue;
        }
        if (length + 2 >= long_name_size) return true;
        component[length++] = c;
        if (character_length(path, i) == 2) component[length++] = path[++i];
    }
}

// Where the last component of path begins: after its last backslash, or
// after the drive.
int last_name_start(const char* path) {
    char scratch[component_size];
    int cut = last_component(path, scratch);
    return cut >= 0 ? cut + 1 : drive_text_length;
}

bool replace_if_fits(char* text, int size, const char* with) {
    if (static_cast<int>(std::strlen(with)) >= size) return false;
    std::memmove(text, with, std::strlen(with) + 1);
    return true;
}

// The directory part of text in its 8.3 form into directory (full_path_size
// bytes); false when DOS gives none.
bool short_directory_of(const char* text, int name_start, char* directory) {
    int end = name_start > root_text_length ? name_start - 1 : name_start;
    if (end >= full_path_size) return false;
    std::memcpy(directory, text, static_cast<size_t>(end));
    directory[end] = '\0';
    if (!holds_long_name(directory)) return true;
    char short_path[short_path_size];
    if (short_form_of(directory, short_path).carry) return false;
    return replace_if_fits(directory, full_path_size, short_path);
}

}  // namespace

bool is_long_component(const char* name) {
    if (name[0] == '\0' || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
    int base = 0;
    int ext = 0;
    bool dot = false;
    for (int i = 0; name[i] != '\0';) {
        int length = character_length(name, i);
        auto c = static_cast<uint8_t>(name[i]);
        if (length == 1 && c == '.') {
            if (dot) return true;
            dot = true;
        } else if (length == 1 && (c < 0x20 || std::strchr(not_in_8_3_names, c) != nullptr)) {
            return true;
        } else {
            (dot ? ext : base) += length;
        }
        i += length;
    }
    return base == 0 || base > 8 || ext > 3;
}

bool shorten_typed_path(char* text, int size, char* kept) {
    if (!holds_long_name(text)) return false;
    char short_path[short_path_size];
    dos_result whole = short_form_of(text, short_path);
    if (!whole.carry) {
        (void)replace_if_fits(text, size, short_path);
        return false;
    }
    if (whole.ax == dos_error::no_long_names) return false;
    // Not all of it is there: the directory part in its 8.3 form, the last
    // name as typed.
    int name_start = last_name_start(text);
    const char* name = text + name_start;
    char directory[full_path_size];
    if (static_cast<int>(std::strlen(name)) >= long_name_size ||
        !short_directory_of(text, name_start, directory))
        return false;
    char joined[long_path_size];
    copy_text(joined, directory, long_path_size - 1);
    if (joined[drive_text_length] != '\0') append_backslash(joined, long_path_size);
    if (append_text(joined, name, long_path_size) == 0) return false;
    bool keep = is_long_component(name);
    if (keep) copy_text(kept, name, long_name_size - 1);
    return replace_if_fits(text, size, joined) && keep;
}

bool long_names_on(const char* path) {
    char short_path[short_path_size];
    dos_result r = short_form_of(path, short_path);
    return !r.carry || r.ax != dos_error::no_long_names;
}

dos_result create_file_as_typed(const char* path, char* made) {
    made[0] = '\0';
    if (is_long_component(path + last_name_start(path))) {
        uint16_t action = 0;
        dos_result r = dos_long_create(path, 0, action);
        if (!r.carry && dos_get_short_path_name(path, made).carry) made[0] = '\0';
        if (!r.carry || r.ax != dos_error::no_long_names) return r;
    }
    return dos_create(path, 0);
}

void restore_typed_name(char* path, const char* kept) {
    char* name = path + last_name_start(path);
    char upper[long_name_size];
    copy_text(upper, kept, long_name_size - 1);
    upcase_text(upper);
    if (std::strcmp(name, upper) == 0) std::memcpy(name, kept, std::strlen(kept));
}

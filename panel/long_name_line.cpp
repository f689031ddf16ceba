// One long-name service call for the entry under the bar: the table keeps
// 8.3 names only, and a long name for every entry would not fit the
// program's data.
#include "panel/long_name_line.h"

#include <cstring>

#include "core/core_state.h"
#include "errors/error_codes.h"
#include "panel/file_entries.h"
#include "panel/file_list.h"
#include "panel/paths.h"
#include "platform/dos.h"
#include "screen/screen_layout.h"
#include "screen/video.h"
#include "settings/settings_block.h"

namespace {

// The mark that a cut name goes on; no long name holds it.
constexpr char cut_mark[] = ">";

bool long_name_shown = false;
bool long_names_held = false;

bool is_named_entry(int index) {
    if (index < drive_entry_count || index >= entry_count) return false;
    uint8_t attr = entry_table[index].attr;
    return (attr & (entry_kind::special | dos_attr::volume_label)) == 0;
}

// The long name of the entry into name (long_path_size bytes); false when
// DOS gives none or it is the 8.3 name itself.
bool long_name_of(int index, char* name) {
    if (!is_named_entry(index)) return false;
    constexpr int path_size = full_path_size + component_size;
    char path[path_size];
    current_dir_text(path, path_size);
    append_backslash(path, path_size);
    append_entry_name(path, index, path_size);
    // A disk that fails here only leaves the name out: the bar is drawn
    // whatever the drive does, and no DOS prompt may come up.
    dos_vector previous = critical_guard_begin();
    dos_result found_long = dos_get_long_path_name(path, name);
    (void)critical_guard_end(previous);
    if (found_long.carry) return false;
    char scratch[component_size];
    const char* found = name + last_component(name, scratch) + 1;
    char short_name[component_size];
    copy_entry_name(short_name, index, component_size);
    if (std::strcmp(found, short_name) == 0) return false;
    std::memmove(name, found, std::strlen(found) + 1);
    return true;
}

void draw_long_name(const char* name) {
    clear_message_row();
    int column = list_geometry.message_column;
    int room = screen_columns - column;
    uint8_t a = attribute_of(settings_block.attr_background);
    int length = static_cast<int>(std::strlen(name));
    bool cut = length > room;
    int shown = cut ? fitting_bytes(name, room - 1) : length;
    put_cells(column, screen_layout.message_row, a, name, shown);
    if (cut) put_text(column + shown, screen_layout.message_row, a, cut_mark, keep_cursor);
    long_name_shown = true;
}

}  // namespace

void show_long_name(int index) {
    char name[long_path_size];
    if (long_names_held) return;
    if (long_name_of(index, name)) {
        draw_long_name(name);
    } else {
        clear_long_name();
    }
}

void clear_long_name() {
    if (long_name_shown) clear_message_row();
}

void long_name_overwritten() {
    long_name_shown = false;
}

void hold_long_names(bool held) {
    long_names_held = held;
}

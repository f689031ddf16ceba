// The Shell sort moves 16-bit indexes, not records; one pass of cycles
// then moves each record once into its place, with one scratch record.
#include "panel/sort.h"

#include <cstring>

#include "core/core_state.h"
#include "panel/file_entries.h"
#include "platform/dos.h"
#include "screen/popup.h"
#include "settings/settings_block.h"

uint16_t sort_key = sort_by::none;

namespace {

// Sort classes: a plain file, the label, a directory, or the special kind
// itself (drive, "..", ".").
constexpr uint8_t plain_file = 0;
constexpr uint8_t volume_label = dos_attr::volume_label;
constexpr uint8_t directory = dos_attr::directory;

uint8_t entry_class(const file_entry& e) {
    if ((e.attr & dos_attr::directory) != 0) return directory;
    if ((e.attr & dos_attr::volume_label) != 0) return volume_label;
    if ((e.attr & entry_kind::special) != 0) return e.attr;
    return plain_file;
}

bool is_drive_or_label(uint8_t c) {
    return c == entry_kind::drive || c == volume_label;
}
bool is_head_entry(uint8_t c) {
    return is_drive_or_label(c) || c == entry_kind::current || c == entry_kind::parent;
}

// Byte-wise with unsigned bytes up to the first difference or the NUL, so
// that a name that starts a longer one comes first.
int compare_text(const char* a, const char* b, int size) {
    for (int i = 0; i < size; ++i) {
        auto x = static_cast<uint8_t>(a[i]);
        auto y = static_cast<uint8_t>(b[i]);
        if (x != y) return x < y ? -1 : 1;
        if (x == 0) return 0;
    }
    return 0;
}

int compare_names(const file_entry& a, const file_entry& b) {
    return compare_text(a.name, b.name, sizeof a.name);
}
int compare_exts(const file_entry& a, const file_entry& b) {
    return compare_text(a.ext, b.ext, sizeof a.ext);
}

int name_then_ext(const file_entry& a, const file_entry& b) {
    int r = compare_names(a, b);
    return r != 0 ? r : compare_exts(a, b);
}

uint32_t stamp(const file_entry& e) {
    return (static_cast<uint32_t>(e.date) << 16) | e.time;
}

// Newest first; the same stamp and name are equal whatever the extensions.
int newest_then_name(const file_entry& a, const file_entry& b) {
    if (stamp(a) != stamp(b)) return stamp(a) > stamp(b) ? -1 : 1;
    return compare_names(a, b);
}

int compare_two_directories(const file_entry& a, const file_entry& b, int key) {
    return key == sort_by::time_stamp ? newest_then_name(a, b) : name_then_ext(a, b);
}

// The whole comparison for key; a plain file is compared here, anything
// else by compare_special.
int compare_entries(const file_entry& a, const file_entry& b, int key) {
    uint8_t class_a = entry_class(a);
    if (class_a != plain_file) return compare_special(a, b, class_a, key);
    uint8_t class_b = entry_class(b);
    if (is_head_entry(class_b)) return 1;
    if (class_b == directory) return settings_block.opt_sort_dir_last;
    switch (key) {
        case sort_by::extension: {
            int r = compare_exts(a, b);
            return r != 0 ? r : compare_names(a, b);
        }
        case sort_by::time_stamp:
            return newest_then_name(a, b);
        default:
            return name_then_ext(a, b);
    }
}

using comparison = int (*)(const file_entry&, const file_entry&);

comparison comparison_for(int key) {
    if (key == sort_by::extension) return compare_by_ext;
    if (key == sort_by::time_stamp) return compare_by_time;
    return compare_by_name;
}

void shell_sort(int16_t* idx, int n, comparison compare) {
    for (int gap = n / 2; gap > 0; gap /= 2) {
        for (int i = gap; i < n; ++i) {
            int16_t t = idx[i];
            for (int j = i - gap; j >= 0 && compare(entry_table[idx[j]], entry_table[t]) > 0; j -= gap) {
                idx[j + gap] = idx[j];
                idx[j] = t;
            }
        }
    }
}

// Slot k receives the record that stood in slot idx[k]; every slot of a
// walked cycle is marked -1.
void apply_permutation(int16_t* idx, int n) {
    for (int k = 0; k < n; ++k) {
        if (idx[k] == k || idx[k] == -1) continue;
        file_entry saved = entry_table[k];
        int m = k;
        int last = k;
        do {
            entry_table[m] = entry_table[idx[m]];
            last = m;
            m = idx[m];
            idx[last] = -1;
        } while (m != k);
        entry_table[last] = saved;
    }
}

}  // namespace

int compare_by_name(const file_entry& a, const file_entry& b) {
    return compare_entries(a, b, sort_by::name);
}
int compare_by_ext(const file_entry& a, const file_entry& b) {
    return compare_entries(a, b, sort_by::extension);
}
int compare_by_time(const file_entry& a, const file_entry& b) {
    return compare_entries(a, b, sort_by::time_stamp);
}

int compare_special(const file_entry& a, const file_entry& b, uint8_t class_a, int key) {
    uint8_t class_b = entry_class(b);
    switch (class_a) {
        case entry_kind::drive:
            if (class_b != entry_kind::drive) return -1;
            return find_drive_slot(a.name[0]) - find_drive_slot(b.name[0]);
        case volume_label:
            if (class_b == volume_label) return 0;
            return class_b == entry_kind::drive ? 1 : -1;
        case entry_kind::current:
            if (class_b == entry_kind::current) return 0;
            return is_drive_or_label(class_b) ? 1 : -1;
        case entry_kind::parent:
            if (class_b == entry_kind::parent) return 0;
            return is_drive_or_label(class_b) || class_b == entry_kind::current ? 1 : -1;
        case directory:
            if (is_head_entry(class_b)) return 1;
            if (class_b == plain_file) return -settings_block.opt_sort_dir_last;
            return compare_two_directories(a, b, key);
        default:
            return 0;
    }
}

void sort_entries(int key) {
    if (key == sort_by::none) return;
    int n = entry_count;
    if (n > entry_table_slots) n = entry_table_slots;
    int16_t idx[entry_table_slots];
    for (int i = 0; i < n; ++i)
        idx[i] = static_cast<int16_t>(i);
    shell_sort(idx, n, comparison_for(key));
    apply_permutation(idx, n);
}

void sort_menu() {
    saved_cursor = cursor_index;
    const menu_header_line title = {0, 2, attribute_of(settings_block.attr_popup_text),
                                    "Choose File Sort Condition"};
    static const char* const items[4] = {"Sort by File Name", "Sort by File Extension", "Sort by Time Stamp",
                                         "Quit Sortting Display"};
    int chosen = choice_menu(8, &title, 1, 1, 4, items);
    if (chosen < 0) return;
    sort_key = static_cast<uint16_t>(chosen);
    sort_entries(sort_key);
    // Quitting the sort reads the directory again in its own order, and
    // that read clears the marks; a sort keeps them.
    redraw_level = chosen == sort_by::none ? 2 : 4;
}

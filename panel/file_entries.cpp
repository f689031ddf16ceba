// The entry table, the drive entries, the masks and reading a directory.
#include "panel/file_entries.h"

#include <cstdlib>
#include <cstring>

#include "core/core_state.h"
#include "errors/error_codes.h"
#include "panel/disk_info.h"
#include "panel/find_file.h"
#include "panel/marks.h"
#include "panel/paths.h"
#include "platform/dos.h"
#include "screen/keyboard.h"
#include "settings/settings_block.h"

file_entry entry_table[entry_table_slots] = {};
int16_t drive_entry_count = 0;
int16_t entry_count = 0;
int16_t cursor_index = 0;
char wild_name_mask[10] = "*";
char wild_ext_mask[4] = "*";
uint16_t restore_pending = 0;
char restore_name[10] = "";
char restore_ext[4] = "";

namespace {

constexpr int drive_pairs = 26;
constexpr int preset_pairs = 3;  // A:, B: and C: come with a class
constexpr uint8_t dos_bit_7 = 0x80;
constexpr int name_chars = 8;
constexpr int ext_chars = 3;

// The typed wild card, the F6 mask and the masks of F7 to F12.
constexpr uint16_t typed_mask = 4;
constexpr uint16_t all_files_mask = 5;
constexpr uint16_t last_mask = 11;

uint8_t& pair_letter(int pair) {
    return settings_block.drive_table[pair][0];
}
uint8_t& pair_class(int pair) {
    return settings_block.drive_table[pair][1];
}

void make_drive_entry(int index, char letter) {
    file_entry& e = entry_table[index];
    std::memset(&e, 0, sizeof e);
    e.name[0] = letter;
    e.name[1] = ':';
    e.attr = entry_kind::drive;
    e.mark = -1;
}

bool passes_mask(const file_entry& e) {
    if (mask_selector == typed_mask)
        return wild_match(wild_name_mask, e.name) && wild_match(wild_ext_mask, e.ext);
    if (mask_selector > all_files_mask && mask_selector <= last_mask)
        return wild_match(settings_block.mask_ext[mask_selector - all_files_mask], e.ext);
    return true;
}

// A level-3 re-read keeps the marks: the marked files are remembered by
// name before the read and find their numbers again afterwards, wherever
// DOS now returns them. The records come from the heap for the one re-read
// and are given back after it: they share the heap with the split's work
// buffer, which is never live at the same time, so the program's data
// keeps no table for them.
struct remembered_mark {
    char name[9];
    char ext[4];
    int16_t mark;
};
remembered_mark* remembered = nullptr;
int remembered_count = 0;

int marked_entries() {
    int count = 0;
    for (int i = drive_entry_count; i < entry_count; ++i)
        if (entry_table[i].mark >= 0) ++count;
    return count;
}

void remember_marks() {
    remembered_count = 0;
    if (marked_count <= 0) return;
    int marked = marked_entries();
    if (marked == 0) return;
    remembered = static_cast<remembered_mark*>(std::malloc(sizeof(remembered_mark) * marked));
    if (remembered == nullptr) {
        // Marks that cannot be carried over are gone, totals and all, so
        // that nothing counts files that no longer show a mark.
        reset_marks(clear_marks);
        return;
    }
    for (int i = drive_entry_count; i < entry_count; ++i) {
        const file_entry& e = entry_table[i];
        if (e.mark < 0) continue;
        remembered_mark& r = remembered[remembered_count++];
        std::memcpy(r.name, e.name, sizeof r.name);
        std::memcpy(r.ext, e.ext, sizeof r.ext);
        r.mark = e.mark;
    }
}

int16_t remembered_mark_of(const file_entry& e) {
    for (int i = 0; i < remembered_count; ++i) {
        remembered_mark& r = remembered[i];
        if (r.mark >= 0 && std::strcmp(r.name, e.name) == 0 && std::strcmp(r.ext, e.ext) == 0) {
            int16_t mark = r.mark;
            r.mark = -1;  // names are unique in a directory; skip it from now on
            return mark;
        }
    }
    return -1;
}

// The totals follow the files that kept their marks; a file that has gone
// meanwhile takes its share with it.
void recount_marks() {
    if (remembered_count == 0) return;
    marked_count = 0;
    marked_bytes = 0;
    for (int i = drive_entry_count; i < entry_count; ++i) {
        if (entry_table[i].mark < 0) continue;
        ++marked_count;
        marked_bytes += allocated_size(i);
    }
    remembered_count = 0;
    std::free(remembered);
    remembered = nullptr;
}

void take_found_entry(const dos_find_record& found, int slot) {
    file_entry& e = entry_table[slot];
    if (found.name[0] == '.') {
        copy_text(e.name, found.name, name_chars);
        e.ext[0] = '\0';
    } else {
        split_into_entry(found.name, slot);
    }
    e.attr = static_cast<uint8_t>(found.attr & ~dos_bit_7);
    e.size = found.size;
    e.time = found.time;
    e.date = found.date;
    if ((e.attr & dos_attr::directory) != 0 && e.name[0] == '.')
        e.attr = e.name[1] == '.' ? entry_kind::parent : entry_kind::current;
    e.mark = remembered_count > 0 && is_plain_file(slot) ? remembered_mark_of(e) : int16_t{-1};
}

void build_search_text(char* search) {
    current_dir_text(search, full_path_size);
    (void)append_search_text(search);
}

}  // namespace

int wild_match(const char* pattern, const char* text) {
    for (;; ++pattern, ++text) {
        char p = *pattern;
        char t = *text;
        if (p == '\0') return t == '\0' ? 1 : 0;
        if (p == '*') return 1;
        if (p == '?') {
            if (t == '\0') return 0;
        } else if (p != t) {
            return 0;
        }
    }
}

int entry_has_attr(int index, uint8_t bits) {
    if (index < 0 || index >= entry_table_slots) return 0;
    return (entry_table[index].attr & bits) == bits ? 1 : 0;
}

int is_plain_file(int index) {
    return !entry_has_attr(index, dos_attr::directory) && !entry_has_attr(index, entry_kind::special) &&
                   !entry_has_attr(index, dos_attr::volume_label)
               ? 1
               : 0;
}

void split_into_entry(const char* found_name, int index) {
    file_entry& e = entry_table[index];
    std::memset(e.name, 0, sizeof e.name);
    std::memset(e.ext, 0, sizeof e.ext);
    copy_text(e.name, found_name, name_chars, '.');
    const char* dot = std::strchr(found_name, '.');
    if (dot != nullptr) copy_text(e.ext, dot + 1, ext_chars);
}

int find_drive_slot(char letter) {
    uint8_t wanted = static_cast<uint8_t>(upper(letter));
    int first_free = -1;
    for (int pair = 0; pair < drive_pairs; ++pair) {
        if (pair_letter(pair) == wanted) return pair;
        if (pair_letter(pair) == 0 && first_free < 0) first_free = pair;
    }
    // Letters are unique in the table, so a letter A to Z always finds its
    // pair or a free one.
    return first_free >= 0 ? first_free : 0;
}

void init_drive_entries() {
    if (drive_entry_count < 0) drive_entry_count = 0;
    if (drive_entry_count > drive_pairs) drive_entry_count = drive_pairs;
    for (int pair = preset_pairs; pair < drive_entry_count; ++pair)
        pair_letter(pair) = static_cast<uint8_t>('A' + pair);
    // With fewer block devices than the preset pairs, the presets behind the
    // count would stand between the entries and the drives added later:
    // the pairs must stay one per entry.
    for (int pair = drive_entry_count; pair < drive_pairs; ++pair) {
        pair_letter(pair) = 0;
        pair_class(pair) = 0;
    }
    for (int j = 0; j < drive_entry_count; ++j)
        make_drive_entry(j, static_cast<char>('A' + j));
    for (char letter = static_cast<char>('A' + drive_entry_count); letter <= 'Z'; ++letter) {
        if (drive_known(letter) == 0) continue;
        pair_letter(drive_entry_count) = static_cast<uint8_t>(letter);
        pair_class(drive_entry_count) = drive_class::unknown;
        make_drive_entry(drive_entry_count, letter);
        ++drive_entry_count;
    }
    if (entry_count < drive_entry_count) entry_count = drive_entry_count;
}

void ensure_drive_entry(char letter) {
    int pair = find_drive_slot(letter);
    if (pair_letter(pair) == 0) {
        pair_letter(pair) = static_cast<uint8_t>(upper(letter));
        make_drive_entry(pair, upper(letter));
        if (drive_entry_count <= pair) drive_entry_count = static_cast<int16_t>(pair + 1);
        if (entry_count < drive_entry_count) entry_count = drive_entry_count;
    }
    if (pair_class(pair) == drive_class::unknown) pair_class(pair) = drive_class_of(letter);
}

void read_directory() {
    disk_info(current_drive[0], into_panel);
    remember_marks();

    char search[full_path_size];
    build_search_text(search);
    dos_find_record found;
    // The search is guarded too: a medium taken out since the last drive
    // test gets the program's handling, not DOS's prompt over the panel.
    dos_vector previous = critical_guard_begin();
    int slot = drive_entry_count;
    for (bool more = find_file(search, found); more; more = find_next_file(found)) {
        if (slot >= entry_table_slots) break;
        take_found_entry(found, slot);
        if (!is_plain_file(slot) || passes_mask(entry_table[slot])) ++slot;
    }
    uint16_t critical = critical_guard_end(previous);
    if (error_code == no_error && critical != no_error) error_code = static_cast<int16_t>(critical);

    entry_count = static_cast<int16_t>(slot);
    recount_marks();
}

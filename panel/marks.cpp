// Marks are running numbers, so the order of marking is the order in
// which commands take the files.
#include "panel/marks.h"

#include "panel/disk_info.h"
#include "panel/file_entries.h"
#include "panel/file_list.h"
#include "panel/info_area.h"
#include "panel/layout.h"
#include "screen/keyboard.h"
#include "screen/number_output.h"
#include "screen/speaker.h"
#include "screen/video.h"
#include "settings/settings_block.h"

uint16_t mark_counter = 0;
int16_t marked_count = 0;
uint64_t marked_bytes = 0;

namespace {

constexpr int marked_count_row = 1;
constexpr int marked_bytes_row = 2;
constexpr int16_t highest_mark = 0x7FFF;

uint8_t mark_attribute() {
    return attribute_of(settings_block.attr_mark);
}

// Mark numbers are 16-bit signed. Before the counter runs out of them
// (End pressed again and again), the marks are numbered afresh from 0 in
// their order, which is all that the numbers stand for.
void renumber_marks() {
    int16_t next = 0;
    int16_t previous = -1;
    for (;;) {
        int lowest = -1;
        for (int i = 0; i < entry_count; ++i) {
            int16_t m = entry_table[i].mark;
            if (m > previous && (lowest < 0 || m < entry_table[lowest].mark)) lowest = i;
        }
        if (lowest < 0) break;
        previous = entry_table[lowest].mark;
        entry_table[lowest].mark = next++;
    }
    mark_counter = static_cast<uint16_t>(next);
}

int16_t next_mark_number() {
    if (mark_counter >= static_cast<uint16_t>(highest_mark)) renumber_marks();
    return static_cast<int16_t>(mark_counter++);
}

void mark_entry(int index) {
    entry_table[index].mark = next_mark_number();
    ++marked_count;
    marked_bytes += allocated_size(index);
}

void unmark_entry(int index) {
    entry_table[index].mark = -1;
    --marked_count;
    marked_bytes -= allocated_size(index);
}

}  // namespace

uint32_t allocated_size(int index) {
    uint32_t size = entry_table[index].size;
    uint32_t c = panel_disk.cluster;
    // No query of the current drive has succeeded yet: the plain size is
    // the best figure there is.
    if (c == 0) return size;
    uint32_t clusters = size / c + (size % c != 0 ? 1 : 0);
    // A size within one cluster of 4 GiB cannot be rounded up in 32 bits.
    if (clusters > 0xFFFFFFFFu / c) return 0xFFFFFFFFu;
    return clusters * c;
}

void toggle_mark() {
    flush_keyboard();
    int index = cursor_index;
    if (entry_table[index].mark < 0 && is_plain_file(index)) {
        mark_entry(index);
    } else if (entry_table[index].mark >= 0) {
        unmark_entry(index);
    } else {
        beep();
    }
}

void mark_and_stay() {
    toggle_mark();
    draw_cursor_line(cursor_index, page_switch, with_bar);
    draw_mark_totals();
}

void mark_and_down() {
    toggle_mark();
    draw_mark_totals();
    cursor_down();
}

void reset_marks(int toggle_all) {
    int16_t marked_before = marked_count;
    mark_counter = 0;
    marked_bytes = 0;
    for (file_entry& e : entry_table)
        e.mark = -1;
    if (toggle_all != 0 && marked_before == 0) {
        for (int i = 0; i < entry_count; ++i) {
            if (!is_plain_file(i)) continue;
            entry_table[i].mark = static_cast<int16_t>(mark_counter++);
            marked_bytes += allocated_size(i);
        }
        marked_count = static_cast<int16_t>(mark_counter);
    } else {
        marked_count = 0;
    }
    if (toggle_all == 0) return;
    draw_mark_totals();
    draw_page_marks();
}

void invert_marks() {
    for (int i = 0; i < entry_count; ++i) {
        if (!is_plain_file(i)) continue;
        if (entry_table[i].mark < 0) {
            mark_entry(i);
        } else {
            unmark_entry(i);
        }
    }
    draw_mark_totals();
    draw_page_marks();
}

void draw_mark(int index) {
    int x = 0;
    int y = 0;
    entry_position(index, x, y);
    int16_t mark = entry_table[index].mark;
    if (mark < 0) {
        put_cells(x - 2, y, mark_attribute(), "  ", 2);
    } else if (settings_block.opt_mark_symbol != 0) {
        put_cells(x - 1, y, mark_attribute(), "*", 1);
    } else {
        put_int(mark, 2, x - 2, y, mark_attribute());
    }
}

void draw_page_marks() {
    int end = (current_page + 1) * page_size;
    for (int i = current_page * page_size; i < end && i < entry_count; ++i)
        draw_mark(i);
}

void draw_mark_totals() {
    uint8_t a = attribute_of(settings_block.attr_info);
    put_int(marked_count, 5, screen_layout.marked_value_column, marked_count_row, a);
    put_byte_figure(marked_bytes, info_figure_width, screen_layout.bytes_value_column, marked_bytes_row, a);
}

/*
 * Puts notes together in a caller's buffer and writes them on the message row, each text cut to
 * the room left before it is placed.
 */
#include "fileops/message_line.h"

#include <cstring>

#include "core/core_state.h"
#include "panel/file_list.h"
#include "panel/layout.h"
#include "panel/long_name_line.h"
#include "panel/paths.h"
#include "screen/video.h"
#include "settings/settings_block.h"

void build_message(char* text, const char* a, const char* b, const char* c, const char* d) {
    const char* const parts[] = {a, b, c, d};
    int length = 0;
    text[0] = '\0';
    for (const char* part : parts) {
        if (part == nullptr) break;
        int room = message_text_size - 1 - length;
        copy_cut(text + length, part, room);
        // Measured rather than taken as room, since copy_cut may stop earlier to keep a
        // double-byte character whole.
        int added = static_cast<int>(std::strlen(text + length));
        // A part cut short ends the note: what follows it would read as
        // though it came right after the cut.
        if (part[added] != '\0') break;
        length += added;
    }
}

int show_message(const char* text) {
    clear_long_name();
    int column = list_geometry.message_column;
    // A start column at or past the right edge gives room 0, never a negative length for copy_cut.
    int room = screen_columns > column ? screen_columns - column : 0;
    char shown[message_text_size];
    copy_cut(shown, text, room < message_text_size - 1 ? room : message_text_size - 1);
    put_text(column, screen_layout.message_row, attribute_of(settings_block.attr_background), shown, 0);
    return column + static_cast<int>(std::strlen(shown));
}

void blank_message_line() {
    clear_message_row();
}

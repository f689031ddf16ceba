#include "fileops/message_line.h"

#include <cstring>

#include "core/core_state.h"
#include "core/layout.h"
#include "panel/file_list.h"
#include "panel/paths.h"
#include "screen/video.h"
#include "settings/settings_block.h"

int build_message(char* text, const char* a, const char* b, const char* c, const char* d) {
    char built[message_text_size] = "";
    const char* const parts[] = {a, b, c, d};
    for (const char* part : parts) {
        if (part == nullptr) break;
        if (!append_text(built, part, message_text_size)) return 0;
    }
    std::memcpy(text, built, sizeof built);
    return 1;
}

int show_message(const char* text) {
    int column = list_geometry.message_column;
    int room = screen_columns > column ? screen_columns - column : 0;
    char shown[message_text_size];
    copy_cut(shown, text, room < message_text_size - 1 ? room : message_text_size - 1);
    put_text(column, screen_layout.message_row, attribute_of(settings_block.attr_background), shown, 0);
    return column + static_cast<int>(std::strlen(shown));
}

void blank_message_line() {
    clear_message_row();
}

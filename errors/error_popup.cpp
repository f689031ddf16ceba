#include "errors/error_popup.h"

#include "errors/error_codes.h"
#include "platform/dos.h"
#include "screen/keyboard.h"
#include "screen/popup.h"
#include "screen/speaker.h"
#include "screen/video.h"
#include "settings/settings_block.h"

namespace {

constexpr int popup_width = 30;
constexpr int popup_height = 2;
constexpr int text_indent = 5;
// Long enough that keys typed before the message can be thrown away.
constexpr int settle_ticks = 4;

// DOS character input gives an extended key as 0 and then its scan code:
// both halves belong to the one key, so the second is taken too and cannot
// answer the next question on its own.
void wait_for_one_key() {
    if (dos_read_char_no_echo() == 0) (void)dos_read_char_no_echo();
}

}  // namespace

void show_error() {
    if (error_code == no_error) return;
    int x = 0;
    int y = 0;
    popup_open(popup_width, popup_height, x, y);
    uint8_t attribute = attribute_of(settings_block.attr_popup_item);
    put_text(x + text_indent, y, attribute, error_message(error_code), keep_cursor);
    beep();
    put_text(x + text_indent, y + 1, attribute, "Hit any Key ! ", cursor_after);
    settle_keys(settle_ticks);
    wait_for_one_key();
    popup_close(popup_height);
    // Drops a critical code that no command took, and leaves vector 24h as
    // it was on entry.
    (void)critical_guard_end(critical_guard_begin());
    error_code = no_error;
}

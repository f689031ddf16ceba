// Start-up: find the screen and keyboard, keep what must be given back,
// learn the drives and the current directory, take the screen.
#include "core/core_state.h"
#include "core/main_loop.h"
#include "core/screen_handover.h"
#include "core/torv_main.h"
#include "panel/covered_rows.h"
#include "panel/disk_info.h"
#include "panel/file_entries.h"
#include "panel/layout.h"
#include "panel/paths.h"
#include "platform/dos.h"
#include "screen/keyboard.h"
#include "screen/popup.h"
#include "screen/video.h"
#include "settings/settings_block.h"

namespace {

// The start directory is put back only on a drive of at least 3,145,728
// bytes (high word of the total at least 30h); a small one is a floppy the
// user may have changed.
constexpr uint32_t smallest_restored_drive = 0x300000;
constexpr int most_drives = 26;

// Block devices from the list of lists: at 10h for DOS 2.x and 3.0, at 20h
// from DOS 3.1 on.
int16_t block_device_count() {
    uint16_t version = dos_get_version();
    int major = version & 0xFF;
    int minor = version >> 8;
    bool from_3_1 = major > 3 || (major == 3 && minor >= 10);
    const uint8_t* list_of_lists = dos_get_list_of_lists();
    int count = list_of_lists[from_3_1 ? 0x20 : 0x10];
    return static_cast<int16_t>(count < most_drives ? count : most_drives);
}

void remember_start_directory() {
    copy_text(start_directory.drive, current_drive, sizeof start_directory.drive - 1);
    start_directory.path[0] = '\0';
    if (panel_disk.total >= smallest_restored_drive) {
        copy_text(start_directory.path, current_path, sizeof start_directory.path - 1);
    }
}

}  // namespace

void torv_main() {
    settings_load();
    find_screen_layout();
    enhanced_keyboard = static_cast<uint16_t>(detect_keyboard());
    user_break_state = get_break_state();
    if (enhanced_keyboard == 0) settings_adjust_short_keyboard();
    palette_io(palette_read, user_palette);
    drive_entry_count = block_device_count();
    init_drive_entries();
    reread_current_dir();
    disk_info(current_drive[0], into_panel);
    remember_start_directory();
    set_popup_repaint(repaint_covered_rows);
    enter_screen();
    redraw_level = 1;
    main_loop();
}

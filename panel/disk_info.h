// Drive figures, drive classes, directory-tree sizes and the information
// area at the top of the screen.
#pragma once

#include <cstdint>

struct disk_figures {
    uint32_t total;
    uint32_t free;
    uint32_t used;
    uint32_t cluster;
};
// The last query, and the current drive's figures that the panel shows.
extern disk_figures disk_query;
extern disk_figures panel_disk;
// Free and used bytes of a failed query; shown as " MediaErr ".
constexpr uint32_t disk_failed = 0xFFFFFFFFu;

namespace drive_class {
constexpr uint8_t unknown = 0;
constexpr uint8_t floppy = 1;
constexpr uint8_t mo_disk = 2;
constexpr uint8_t remote = 3;
constexpr uint8_t hard_disk = 4;
constexpr uint8_t ram_disk = 5;
}  // namespace drive_class
extern const char drive_class_names[6][9];
// The class of drive entry index (its pair of the drive table), 0 to 5.
uint8_t drive_class_at(int index);

extern uint16_t drive_free_shown;
// Which figure stands in the cursor line: 0 none, 1 a size, 2 free bytes.
extern uint16_t size_shown;
extern uint32_t tree_clusters;

void disk_info(char letter, int query_only);
int drive_number(char letter);
int drive_known(char letter);
uint8_t drive_class_of(char letter);
uint32_t dir_tree_bytes(char* path);
void draw_info_frame();
void draw_info_values();
void show_cursor_details(int index);
void show_file_class(int index);
void show_size(int first);
void show_drive_free(int first);
void toggle_drive_free();
void refresh_free(const char* path);
void show_destination_free(const char* path);
void clear_destination_free();

// A byte figure right-aligned in width cells, or " MediaErr " for a failed
// query.
void put_free_figure(uint32_t value, int width, int column, int row, uint8_t attribute);
// draw_cursor_line's last step: when the line drawn holds the size figure,
// the figure stays in the line's normal colours once the bar has left it,
// and is gone when the line is drawn as the bar again.
void redraw_size_figure(int index, int highlight);

// Drive figures and drive classes: what DOS says about a drive's space and
// what kind of drive it is.
#pragma once

#include <cstdint>

// Bytes in 64 bits: the drives of today hold more than 32 bits count.
struct disk_figures {
    uint64_t total;
    uint64_t free;
    uint64_t used;
    uint32_t cluster;
};
// Owned here: the last query, and the current drive's figures that the
// panel shows.
extern disk_figures disk_query;
extern disk_figures panel_disk;
// Free and used bytes of a failed query; shown as " MediaErr ".
constexpr uint64_t disk_failed = ~uint64_t{0};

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

// Asks DOS for letter's figures into disk_query (guarded: a failed query
// leaves its code in error_code and disk_failed in free and used); with
// query_only 0 they also become panel_disk. The extended free space (7303h)
// is asked first, for true figures of any drive; 36h where DOS lacks it.
void disk_info(char letter, int query_only);
constexpr int into_panel = 0;
constexpr int only_query = 1;
int drive_number(char letter);
int drive_known(char letter);
uint8_t drive_class_of(char letter);

// The entry table: one entry per known drive, then the current directory's
// entries that pass the active mask; the drive table behind the drive
// entries; the mask data; and reading a directory into the table.
// Owns the table, its counts, cursor_index (the list moves it, the main loop and the re-read place it), the
// typed masks and the restore data that going up leaves for the next re-read; keeps the drive letters of the
// settings block's drive table.
#pragma once

#include <cstdint>

#pragma pack(push, 1)
struct file_entry {
    char name[9];  // name without extension; "." and ".." whole; "A:" for a drive
    char ext[4];
    uint8_t attr;  // DOS attribute without bit 7, or one of the special kinds
    uint32_t size;
    uint16_t time;
    uint16_t date;
    int16_t mark;  // -1 not marked, else the mark number
};
#pragma pack(pop)
static_assert(sizeof(file_entry) == 24);

// The three special kinds of attr; bit 40h marks them all.
namespace entry_kind {
constexpr uint8_t special = 0x40;
constexpr uint8_t drive = 0x40;
constexpr uint8_t parent = 0x41;   // ".."
constexpr uint8_t current = 0x42;  // "."
}  // namespace entry_kind

constexpr int entry_table_slots = 1020;
extern file_entry entry_table[entry_table_slots];
extern int16_t drive_entry_count;
extern int16_t entry_count;
extern int16_t cursor_index;

// The typed wild card, name part and extension part ("*" at start).
extern char wild_name_mask[10];
extern char wild_ext_mask[4];

// Set by going up a directory: the next re-read puts the cursor on the
// directory just left.
extern uint16_t restore_pending;
extern char restore_name[10];
extern char restore_ext[4];

void init_drive_entries();
int find_drive_slot(char letter);
void ensure_drive_entry(char letter);
void read_directory();
void split_into_entry(const char* found_name, int index);
int entry_has_attr(int index, uint8_t bits);
int is_plain_file(int index);
// "*" any rest, "?" one character, everything else byte for byte.
int wild_match(const char* pattern, const char* text);

// The settings block: everything a user may configure, as one record of 338
// bytes whose image lies in TORV.EXE at a fixed file offset, so that TORVSET
// can rewrite the program's built-in defaults in place.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct settings_block_layout {
    // Offsets into program_texts (the banner and the hint); a 16-bit word
    // each, as the block has always held them.
    uint16_t title_banner;
    uint16_t hint_line;
    uint8_t palette[17];  // 16 palette registers, then the overscan register
    uint8_t padding_21;
    // The 18 attribute words; the low byte is the text attribute.
    uint16_t attr_file;
    uint16_t attr_readonly;
    uint16_t attr_hidden;
    uint16_t attr_special;
    uint16_t attr_directory;
    uint16_t attr_key_label;
    uint16_t attr_key_active;
    uint16_t attr_frame;
    uint16_t attr_title;
    uint16_t attr_caption;
    uint16_t attr_info;
    uint16_t attr_mark;
    uint16_t attr_clock_wide;
    uint16_t attr_popup_frame;
    uint16_t attr_popup_text;
    uint16_t attr_popup_item;
    uint16_t attr_popup_select;
    uint16_t attr_background;
    char key_labels[24][6];  // 0..11 F1..F12, 12..23 Shift-F1..Shift-F12
    char mask_ext[8][4];     // 0..6 for mask keys F6..F12, 7 "NO"
    char tool_viewer[9];
    char tool_editor[9];
    char tool_binary_editor[9];
    uint8_t padding_261;
    uint16_t opt_verify_copy;
    uint16_t opt_stepwise_asking;
    uint16_t opt_preserve_attrib;
    uint16_t opt_delete_yes;
    uint16_t opt_delete_all_yes;
    uint16_t opt_catenate_delete_yes;
    int16_t opt_sort_dir_last;
    uint16_t opt_mark_symbol;
    uint16_t opt_country_mode;
    uint16_t opt_archive_list;
    uint16_t opt_kilo_1024;
    uint16_t opt_eol_char;
    uint8_t drive_table[26][2];  // drive letter, drive class
};
#pragma pack(pop)

static_assert(sizeof(settings_block_layout) == 338);
static_assert(offsetof(settings_block_layout, palette) == 4);
static_assert(offsetof(settings_block_layout, attr_file) == 22);
static_assert(offsetof(settings_block_layout, key_labels) == 58);
static_assert(offsetof(settings_block_layout, mask_ext) == 202);
static_assert(offsetof(settings_block_layout, tool_viewer) == 234);
static_assert(offsetof(settings_block_layout, tool_editor) == 243);
static_assert(offsetof(settings_block_layout, tool_binary_editor) == 252);
static_assert(offsetof(settings_block_layout, opt_verify_copy) == 262);
static_assert(offsetof(settings_block_layout, opt_eol_char) == 284);
static_assert(offsetof(settings_block_layout, drive_table) == 286);

// Where the block's first byte lies in the program file.
constexpr uint32_t settings_block_file_offset = 40480;

// Right behind the block the program file carries this signature, so that
// TORVSET can tell a TORV.EXE that holds the block from any other file.
constexpr int settings_signature_size = 16;
constexpr char settings_signature[settings_signature_size + 1] = "TORV SETTINGS 01";
constexpr uint32_t settings_signature_file_offset =
    settings_block_file_offset + sizeof(settings_block_layout);

// The text attribute an attribute word (attr_file to attr_background)
// stands for: its low byte.
constexpr uint8_t attribute_of(uint16_t slot) {
    return static_cast<uint8_t>(slot & 0xFF);
}

// The block the program reads and changes at run time, owned by
// settings_block.cpp: start-up loads it, the settings menu and start-up's
// adjustments change it, everything else only reads it (the drive table's
// letters and classes are kept by the drive entries).
extern settings_block_layout settings_block;

// Start-up: settings_block gets the image that the program file holds.
void settings_load();

// The text that a title_banner or hint_line word refers to.
const char* program_text(uint16_t offset);

// Called once at start-up when the keyboard has no F11 and F12.
void settings_adjust_short_keyboard();

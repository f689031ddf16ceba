// What TORVSET takes from TORV.CNF: the values of the six ranges it writes
// into the settings block of TORV.EXE, with the block's own slot widths.
#pragma once

#include <cstdint>

#include "settings/settings_block.h"

constexpr int cnf_palette_count = 16;
constexpr int cnf_attribute_count = 18;
constexpr int cnf_label_count = 6;  // key_labels 6 to 11: F7 to F12
constexpr int cnf_first_label = 6;
constexpr int cnf_mask_count = 6;  // mask_ext slots 1 to 6
constexpr int cnf_first_mask = 1;
constexpr int cnf_tool_count = 3;
constexpr int cnf_option_count = 11;  // opt_verify_copy to opt_kilo_1024

constexpr int cnf_label_size = sizeof(settings_block_layout::key_labels[0]);
constexpr int cnf_mask_size = sizeof(settings_block_layout::mask_ext[0]);
constexpr int cnf_tool_size = sizeof(settings_block_layout::tool_viewer);

struct cnf_settings {
    uint8_t palette[cnf_palette_count];
    uint16_t attributes[cnf_attribute_count];
    char key_labels[cnf_label_count][cnf_label_size];
    char mask_ext[cnf_mask_count][cnf_mask_size];
    char tools[cnf_tool_count][cnf_tool_size];  // viewer, editor, binary editor
    uint16_t options[cnf_option_count];
};

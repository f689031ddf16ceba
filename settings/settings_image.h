// The block's image as the program file stores it: the defaults, or what
// TORVSET last wrote there, followed by the signature.
#pragma once

#include "settings/settings_block.h"

#pragma pack(push, 1)
struct settings_image_record {
    settings_block_layout block;
    char signature[settings_signature_size];
};
#pragma pack(pop)
static_assert(sizeof(settings_image_record) == settings_image_size);

extern const settings_image_record settings_image;

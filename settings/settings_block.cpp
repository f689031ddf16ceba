// The settings block the program reads and changes at run time, loaded from
// the image in the program file.
#include "settings/settings_block.h"

#include <cstring>

#include "platform/compiler.h"
#include "settings/settings_image.h"

settings_block_layout settings_block = {};

void settings_load() {
    // The optimiser forgets where the pointer points, so it cannot use the
    // image's compile-time values in place of what the program file holds
    // after TORVSET has patched it.
    const settings_image_record* image = &settings_image;
    TORV_FORGET_VALUE(image);
    std::memcpy(&settings_block, &image->block, sizeof settings_block);
}

namespace {

constexpr int f11_label = 10;
constexpr int f12_label = 11;
constexpr int shift_f11_label = 22;
constexpr int shift_f12_label = 23;
constexpr int f11_mask_slot = 5;

void blank_label(int index) {
    std::memcpy(settings_block.key_labels[index], "     ", sizeof settings_block.key_labels[index]);
}

}  // namespace

void settings_adjust_short_keyboard() {
    blank_label(f11_label);
    blank_label(f12_label);
    blank_label(shift_f11_label);
    blank_label(shift_f12_label);
    // "NO" ends the file-class lookup before the slots of keys that do not
    // exist.
    std::memcpy(settings_block.mask_ext[f11_mask_slot], "NO", sizeof "NO");
}

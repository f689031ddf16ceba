// The program's built-in defaults: the banner and hint texts, and the image
// of the settings block that the program file carries at its fixed offset.
// The image sits in a section of its own, which the link places at file
// offset settings_block_file_offset (the generated settings_image.ld); TORVSET rewrites
// it there.
#include "platform/compiler.h"
#include "settings/settings_block.h"
#include "settings/settings_image.h"

namespace {

// Each text fits its place in all three layouts: the banner ends before the
// date on the top row, the hint before the page display on the separator.
constexpr char program_texts[] =
    " TORV File Manager  Version 1.00 \0"
    " Space:Mark C:Copy D:Del V:View A:Setup Q:Quit ";

constexpr uint16_t end_of_first_text() {
    uint16_t i = 0;
    while (program_texts[i] != '\0')
        ++i;
    return static_cast<uint16_t>(i + 1);
}

constexpr uint16_t banner_offset = 0;
constexpr uint16_t hint_offset = end_of_first_text();

constexpr settings_block_layout default_block = {
    .title_banner = banner_offset,
    .hint_line = hint_offset,
    .palette = {0x00, 0x01, 0x02, 0x03, 0x04, 0x08, 0x06, 0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E,
                0x3F, 0x00},
    .padding_21 = 0,
    .attr_file = 0x52,
    .attr_readonly = 0x59,
    .attr_hidden = 0x54,
    .attr_special = 0x53,
    .attr_directory = 0x57,
    .attr_key_label = 0x30,
    .attr_key_active = 0x20,
    .attr_frame = 0x17,
    .attr_title = 0x16,
    .attr_caption = 0x16,
    .attr_info = 0x56,
    .attr_mark = 0x57,
    .attr_clock_wide = 0x52,
    .attr_popup_frame = 0x17,
    .attr_popup_text = 0x17,
    .attr_popup_item = 0x16,
    .attr_popup_select = 0x60,
    .attr_background = 0x57,
    .key_labels = {"T-Cat", "B-Cat", "L-Spl", "S-Spl", "WCard", " *.* ", " *.C ", "*.ASM",
                   " *.H ", "*.LOG", "*.LZH", "*.ZIP", "Logds", "Sort ", "View ", "Edit ",
                   "BinEd", "Copy ", "mdCpy", " Del ", "Renam", " dos ", "Mkdir", "dispS"},
    .mask_ext = {"*", "C", "ASM", "H", "LOG", "LZH", "ZIP", "NO"},
    // From default_tool_names, in make_image.
    .tool_viewer = {},
    .tool_editor = {},
    .tool_binary_editor = {},
    .padding_261 = 0,
    .opt_verify_copy = 1,
    .opt_stepwise_asking = 0,
    .opt_preserve_attrib = 0,
    .opt_delete_yes = 1,
    .opt_delete_all_yes = 0,
    .opt_catenate_delete_yes = 0,
    .opt_sort_dir_last = -1,
    .opt_mark_symbol = 1,
    .opt_country_mode = 1,
    .opt_archive_list = 1,
    .opt_kilo_1024 = 1,
    .opt_eol_char = 1,
    .drive_table = {{'A', 1}, {'B', 1}, {'C', 4}},
};

constexpr settings_image_record make_image() {
    settings_image_record image = {default_block, {}};
    for (int i = 0; i < tool_name_size; ++i) {
        image.block.tool_viewer[i] = default_tool_names[0][i];
        image.block.tool_editor[i] = default_tool_names[1][i];
        image.block.tool_binary_editor[i] = default_tool_names[2][i];
    }
    for (int i = 0; i < settings_signature_size; ++i)
        image.signature[i] = settings_signature[i];
    return image;
}

}  // namespace

// The section keeps the image out of .rodata, where the link could put it
// anywhere; "used" keeps it even if nothing seemed to read it.
TORV_IN_SECTION(".torv.settings") constinit const settings_image_record settings_image = make_image();

const char* program_text(uint16_t offset) {
    if (offset >= sizeof program_texts) return "";
    return program_texts + offset;
}

// The settings block as the program loads it: the defaults, the banner and
// hint texts, and the change for a keyboard without F11 and F12.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "settings/settings_block.h"

namespace {

// A label is five characters and a NUL. Taking all six bytes by length lets the comparisons check
// the NUL too.
std::string label(int index) {
    return std::string(settings_block.key_labels[index], 6);
}

TEST(settings_block, loads_the_defaults) {
    settings_load();
    const settings_block_layout& b = settings_block;
    const uint8_t palette[17] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x08, 0x06, 0x07, 0x38,
                                 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x00};
    EXPECT_EQ(std::memcmp(b.palette, palette, sizeof palette), 0);
    const uint16_t attributes[18] = {0x52, 0x59, 0x54, 0x53, 0x57, 0x30, 0x20, 0x17, 0x16,
                                     0x16, 0x56, 0x57, 0x52, 0x17, 0x17, 0x16, 0x60, 0x57};
    // The comparison starts at attr_file and runs over 36 bytes, so it covers the 17 fields after
    // it as well. It depends on the 18 attributes staying adjacent and in this order; the options
    // below are checked the same way from opt_verify_copy.
    EXPECT_EQ(std::memcmp(&b.attr_file, attributes, sizeof attributes), 0);
    const char* labels[24] = {"T-Cat", "B-Cat", "L-Spl", "S-Spl", "WCard", " *.* ", " *.C ", "*.ASM",
                              " *.H ", "*.LOG", "*.LZH", "*.ZIP", "Logds", "Sort ", "View ", "Edit ",
                              "BinEd", "Copy ", "mdCpy", " Del ", "Renam", " dos ", "Mkdir", "dispS"};
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(label(i), std::string(labels[i]) + '\0') << "label " << i;
    const char* masks[8] = {"*", "C", "ASM", "H", "LOG", "LZH", "ZIP", "NO"};
    for (int i = 0; i < 8; ++i)
        EXPECT_STREQ(b.mask_ext[i], masks[i]);
    // All nine bytes are compared, so the unused rest of each tool name has to be zero.
    EXPECT_EQ(std::string(b.tool_viewer, 9), std::string("lumo\0\0\0\0\0", 9));
    EXPECT_EQ(std::string(b.tool_editor, 9), std::string("ydit\0\0\0\0\0", 9));
    EXPECT_EQ(std::string(b.tool_binary_editor, 9), std::string("bex\0\0\0\0\0\0", 9));
    const uint16_t options[12] = {1, 0, 0, 1, 0, 0, 0xFFFF, 1, 1, 1, 1, 1};
    EXPECT_EQ(std::memcmp(&b.opt_verify_copy, options, sizeof options), 0);
    // The drives not listed here are zero pairs, so D to Z must be zero in the block too.
    uint8_t drives[26][2] = {{'A', 1}, {'B', 1}, {'C', 4}};
    EXPECT_EQ(std::memcmp(b.drive_table, drives, sizeof drives), 0);
    EXPECT_EQ(b.padding_21, 0);
    EXPECT_EQ(b.padding_261, 0);
}

TEST(settings_block, banner_and_hint_fit_their_places_in_every_layout) {
    settings_load();
    // The block holds a number for each text, and program_text turns it into the text. A number
    // out of range, such as 60000 below, gives an empty string.
    std::string banner = program_text(settings_block.title_banner);
    std::string hint = program_text(settings_block.hint_line);
    EXPECT_NE(banner.find("TORV"), std::string::npos);
    EXPECT_NE(banner.find("1.00"), std::string::npos);
    // The narrowest room: the banner from column 7 to before the date at 58,
    // the hint from 12 to before the page label at 60.
    EXPECT_LE(7 + banner.size(), 58u) << banner;
    EXPECT_LE(12 + hint.size(), 60u) << hint;
    EXPECT_NE(hint.find("Q:Quit"), std::string::npos);
    EXPECT_STREQ(program_text(60000), "");
}

TEST(settings_block, a_short_keyboard_blanks_f11_and_f12_and_ends_the_mask_list_before_them) {
    settings_load();
    settings_block_layout before = settings_block;
    settings_adjust_short_keyboard();
    // The labels are two sets of twelve, so the last two keys of each are at 10 and 11 and at 22
    // and 23.
    for (int i : {10, 11, 22, 23})
        EXPECT_EQ(label(i), std::string("     ") + '\0') << "label " << i;
    // "NO" ends the list. It moves from entry 7 to entry 5, where LZH was, so LZH and ZIP drop
    // out.
    EXPECT_EQ(std::string(settings_block.mask_ext[5], 4), std::string("NO\0\0", 4));
    // Nothing else changed.
    settings_block_layout after = settings_block;
    // The places that may change are put back in a copy; after that the whole block must match the
    // one saved before the call, which catches a stray write anywhere else.
    for (int i : {10, 11, 22, 23})
        std::memcpy(after.key_labels[i], before.key_labels[i], 6);
    std::memcpy(after.mask_ext[5], before.mask_ext[5], 4);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
}

}  // namespace

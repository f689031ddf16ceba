// An entry's fields from a DOS name, and the attribute tests built on them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "panel/file_entries.h"

namespace {

class entries : public testing::Test {
protected:
    // The slot starts full of junk, so a field that is not cleared shows.
    void SetUp() override { std::memset(&entry_table[slot], 0x7E, sizeof(file_entry)); }
    static constexpr int slot = 40;
};

TEST_F(entries, split_into_entry_cuts_at_the_first_dot) {
    struct {
        const char* found;
        const char* name;
        const char* ext;
    } const cases[] = {
        {"README", "README", ""},
        {"MAIN.ASM", "MAIN", "ASM"},
        {"A.B", "A", "B"},
        {"ABCDEFGH.XYZ", "ABCDEFGH", "XYZ"},
        {"NOEXT.", "NOEXT", ""},
        {"X.TOOLONG", "X", "TOO"},  // never more than the field holds
        {"TOOLONGNAME", "TOOLONGN", ""},
        {"\x95\x5C"
         "A.TXT",
         "\x95\x5C"
         "A",
         "TXT"},
    };
    for (const auto& c : cases) {
        SetUp();
        split_into_entry(c.found, slot);
        const file_entry& e = entry_table[slot];
        EXPECT_EQ(std::string(e.name), c.name) << c.found;
        EXPECT_EQ(std::string(e.ext), c.ext) << c.found;
        EXPECT_EQ(e.name[8], '\0') << c.found;
        EXPECT_EQ(e.ext[3], '\0') << c.found;
    }
}

TEST_F(entries, special_kinds_are_neither_directories_nor_plain_files) {
    struct {
        uint8_t attr;
        int directory;
        int plain;
    } const cases[] = {
        {0x00, 0, 1},
        {0x20, 0, 1},
        {0x27, 0, 1},  // archive, hidden, system, read-only files
        {0x10, 1, 0},
        {0x13, 1, 0},  // directories
        {0x08, 0, 0},  // the volume label
        {entry_kind::drive, 0, 0},
        {entry_kind::parent, 0, 0},
        {entry_kind::current, 0, 0},
    };
    for (const auto& c : cases) {
        entry_table[slot].attr = c.attr;
        EXPECT_EQ(entry_has_attr(slot, 0x10), c.directory) << int(c.attr);
        EXPECT_EQ(is_plain_file(slot), c.plain) << int(c.attr);
    }
    entry_table[slot].attr = 0x21;
    EXPECT_EQ(entry_has_attr(slot, 0x21), 1);
    EXPECT_EQ(entry_has_attr(slot, 0x23), 0) << "every bit asked for must be set";
}

}  // namespace

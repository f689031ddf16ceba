// The list's two formats on an 80 x 25 screen: every field at its column.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>

#include "panel/file_entries.h"
#include "panel/file_list.h"
#include "panel_scenario.h"
#include "screen/keyboard.h"
#include "settings/settings_block.h"

namespace {

using namespace panel_scenario;

// Sets a file's modification time to a local date and time.
void set_local_time(const std::string& path, int year, int month, int day, int hour, int minute, int second) {
    std::tm t = {};
    // The tm structure counts years from 1900 and months from 0, so December 2005 becomes 105 and
    // 11.
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // A negative value leaves it to mktime to work out whether summer time applies on that date,
    // so the local hour comes out as given.
    t.tm_isdst = -1;
    // The first element is the access time and the second the modification time; both get the same
    // moment.
    timespec times[2] = {{std::mktime(&t), 0}, {std::mktime(&t), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

TEST(list_format, the_long_format_puts_every_field_at_its_column) {
    run_scenario([](const scratch_directory& scratch) {
        std::string big = scratch.write("c/docs/readme.txt", "");
        // Sets the length without writing any content. Seven digits with two commas fill the nine
        // cells of the size field completely, while the 12,345 of the other file shows the padding
        // on the left.
        std::filesystem::resize_file(big, 1234567);
        set_local_time(big, 2005, 12, 24, 9, 5, 7);
        std::string small = scratch.write("c/docs/a", "");
        std::filesystem::resize_file(small, 12345);
        set_local_time(small, 2024, 1, 2, 23, 59, 58);
        scratch.make("c/docs/sub");
        ASSERT_TRUE(start_torv(drive_c(scratch, "docs")));

        int readme = index_of("README.TXT");
        ASSERT_GE(readme, 0);
        cell c = long_cell(readme);
        // The 37 cells are 12 for the name, 9 for the size, 2 blanks, 8 for the date, 1 blank and
        // 5 for the time. The hour is padded with a blank, and the seconds don't appear.
        EXPECT_EQ(machine::text_at(c.column, c.row, 37), "README  .TXT1,234,567  05-12-24  9:05");
        int a = index_of("A");
        ASSERT_GE(a, 0);
        c = long_cell(a);
        EXPECT_EQ(machine::text_at(c.column, c.row, 37),
                  "A" + std::string(11, ' ') + "   12,345  24-01-02 23:59");

        struct {
            const char* name;
            const char* tag;
        } const tags[] = {{"..", "<mother> "}, {".", " <child> "}, {"SUB", " < dir > "}};
        // For directories the tag takes the nine cells of the size field, from offset 12. The
        // names have at most three characters, so four cells show the name and a blank after it.
        for (const auto& t : tags) {
            int i = index_of(t.name);
            ASSERT_GE(i, 0) << t.name;
            c = long_cell(i);
            EXPECT_EQ(machine::text_at(c.column, c.row, 4),
                      std::string(t.name) + std::string(4 - std::strlen(t.name), ' '))
                << t.name;
            EXPECT_EQ(machine::text_at(c.column + 12, c.row, 9), t.tag) << t.name;
        }
        // Drive entries: the letter and the class name, nothing else.
        struct {
            int index;
            const char* text;
        } const drives[] = {
            {0, "A:          Floppy  "}, {1, "B:          Floppy  "}, {2, "C:          HardDisk"}};
        for (const auto& d : drives) {
            c = long_cell(d.index);
            EXPECT_EQ(machine::text_at(c.column, c.row, 20), d.text);
        }
        // Plain files in their colour, directories in theirs, all on the
        // list's background between the fields.
        c = long_cell(readme);
        EXPECT_EQ(machine::attribute_at(c.column, c.row), uint8_t(settings_block.attr_file));
        // Offset 21 is the first blank after the size field, which covers offsets 12 to 20.
        EXPECT_EQ(machine::attribute_at(c.column + 21, c.row), uint8_t(settings_block.attr_background));
        c = long_cell(index_of("SUB"));
        EXPECT_EQ(machine::attribute_at(c.column, c.row), uint8_t(settings_block.attr_directory));
    });
}

TEST(list_format, the_second_long_column_starts_at_column_42) {
    run_scenario([](const scratch_directory& scratch) {
        // With the three drive entries this makes 23 entries, enough to pass the 17 rows of the
        // first column.
        for (int i = 0; i < 20; ++i)
            scratch.write("c/n" + std::to_string(i), "");
        ASSERT_TRUE(start_torv(drive_c(scratch)));
        ASSERT_GT(entry_count, 17);
        // Entries 0 to 16 fill the first column, so entry 17 stands at the top of the second, on
        // row 5.
        const file_entry& e = entry_table[17];
        EXPECT_EQ(machine::text_at(42, 5, std::string(e.name).size()), e.name);
        // The files are empty, so the size is a single 0 in the field's last cell, with blanks at
        // offsets 18 and 19.
        EXPECT_EQ(machine::text_at(42 + 18, 5, 3), "  0") << "its size field ends at offset 20";
    });
}

TEST(list_format, the_short_format_packs_six_columns_of_seventeen) {
    run_scenario([](const scratch_directory& scratch) {
        // 120 files and three drives make 123 entries: four pages of 34 in the long format, but
        // two pages of 102 in the short one.
        for (int i = 0; i < 120; ++i)
            scratch.write("c/f" + std::to_string(i) + ".dat", "");
        ASSERT_TRUE(start_torv(drive_c(scratch)));
        EXPECT_EQ(machine::text_at(72, 4, 2), " 4") << "34 a page in the long format";
        press_and_wait('z');
        EXPECT_EQ(display_mode, 2);
        EXPECT_EQ(page_size, 102);
        EXPECT_EQ(machine::text_at(72, 4, 2), " 2");
        // Chosen at the edges: the first entry, the last of column one and the first of column
        // two, the last of column three, and the last on the page.
        for (int i : {0, 16, 17, 50, 101}) {
            cell c = short_cell(i);
            const file_entry& e = entry_table[i];
            // The packed form: name in 8 cells, the extension right after, no dot.
            std::string expected =
                std::string(e.name) + std::string(8 - std::string(e.name).size(), ' ') + e.ext;
            EXPECT_EQ(machine::text_at(c.column, c.row, 11),
                      expected + std::string(11 - expected.size(), ' '))
                << "entry " << i;
        }
        // Entry 101 is 5 × 17 + 16, the last row of the sixth column. With entry 0 at column 3 and
        // row 5, and 13 cells to a column, that gives 3 + 65 = 68 and 5 + 16 = 21.
        EXPECT_EQ(short_cell(101).column, 68);
        EXPECT_EQ(short_cell(101).row, 21);
        // Drive entries show no class in the short format.
        EXPECT_EQ(machine::text_at(3, 5, 11), "A:         ");
        // Back to the long format: the same entry under the cursor.
        int before = cursor_index;
        press_and_wait('Z');
        EXPECT_EQ(display_mode, 1);
        EXPECT_EQ(cursor_index, before);
    });
}

TEST(list_format, switching_the_format_keeps_the_cursor_entry_and_may_change_the_page) {
    run_scenario([](const scratch_directory& scratch) {
        // Together with the drives there are 63 entries, which need two pages in the long format
        // and only one in the short. Entry 34, the first on the second long page, thus moves to
        // page 0 while the cursor stays on it.
        for (int i = 0; i < 60; ++i)
            scratch.write("c/g" + std::to_string(i), "");
        ASSERT_TRUE(start_torv(drive_c(scratch)));
        press_and_wait(key::page_up);  // PgUp: the next page
        EXPECT_EQ(cursor_index, 34);
        EXPECT_EQ(machine::text_at(67, 4, 2), " 2");
        press_and_wait('z');
        EXPECT_EQ(cursor_index, 34);
        EXPECT_EQ(current_page, 0);
        EXPECT_EQ(machine::text_at(67, 4, 2), " 1");
        cell c = short_cell(34);
        uint8_t file = static_cast<uint8_t>(settings_block.attr_file);
        // The bar is the file colour with its two halves swapped, so 0x1E would show as 0xE1. The
        // outer cast drops the bits that the shift moves above the byte.
        EXPECT_EQ(machine::attribute_at(c.column, c.row), uint8_t((file << 4) | (file >> 4))) << "the bar";
    });
}

}  // namespace

// The entry table on the test machine: the drive entries, the directory as
// DOS returns it, the special entries, the masks and the table's limit.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/core_state.h"
#include "panel/file_entries.h"
#include "panel/marks.h"
#include "panel_scenario.h"
#include "platform/dos.h"
#include "screen/keyboard.h"
#include "settings/settings_block.h"

namespace {

using namespace panel_scenario;

// What DOS itself returns for a search, in its order.
std::vector<std::string> dos_listing(const char* pattern) {
    std::vector<std::string> names;
    // DOS writes each match into the transfer area set here, so found is overwritten by every
    // search call and its name must be copied out before the next one.
    dos_find_record found;
    dos_set_dta(&found);
    // Attribute 0xFF lets directories, hidden and system entries through as well. The carry flag
    // ends the loop, so a pattern without a match gives an empty list.
    for (dos_result r = dos_find_first(pattern, 0xFF); !r.carry; r = dos_find_next())
        names.push_back(found.name);
    return names;
}

// For tests that ask which names are listed and not in what order. A set also folds duplicates, so
// compare directory_entries() itself where order or repetition matters.
std::set<std::string> listed_names() {
    auto names = directory_entries();
    return {names.begin(), names.end()};
}

TEST(panel_entries, drive_entries_come_first_then_the_directory_in_dos_order) {
    run_scenario([](const scratch_directory& scratch) {
        for (const char* name : {"zeta.txt", "alpha.c", "mid", "b.h"})
            scratch.write(std::string("c/docs/") + name, "x");
        scratch.make("c/docs/sub");
        ASSERT_TRUE(start_torv(drive_c(scratch, "docs")));

        // C: is the highest mapped letter: three block devices, A: and B:
        // empty floppy drives.
        ASSERT_EQ(drive_entry_count, 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(entry_text(i), std::string(1, char('A' + i)) + ":");
            EXPECT_EQ(entry_table[i].attr, entry_kind::drive);
        }
        // The expected order is asked of DOS and not written out, since it depends on how the host
        // directory is read.
        EXPECT_EQ(directory_entries(), dos_listing("C:\\DOCS\\*.*"));
        // Three drives, then "." and "..", then the four files and SUB.
        EXPECT_EQ(entry_count, 3 + 2 + 5);
        // The list shows the same order, top to bottom.
        for (int i = 0; i < entry_count; ++i) {
            cell c = long_cell(i);
            std::string shown = machine::text_at(c.column, c.row, 12);
            const file_entry& e = entry_table[i];
            // Only the part before the dot is compared, because the table keeps the extension in a
            // field of its own.
            EXPECT_EQ(shown.substr(0, std::string(e.name).size()), e.name) << "entry " << i;
        }
    });
}

TEST(panel_entries, names_are_upper_cased_by_the_code_pages_case_table) {
    run_scenario([](const scratch_directory& scratch) {
        // The literal is split because a hex escape runs on through every hex digit after it: the
        // "a" of "andu" would become part of \xB1. The same goes for the other split literals in
        // this test.
        scratch.write(
            "c/docs/\xC3\xB1"
            "andu.txt",
            "x");  // ñandu.txt
        ASSERT_TRUE(start_torv(drive_c(scratch, "docs")));
        int index = index_of(
            "\xA5"
            "ANDU.TXT");  // ÑANDU.TXT in code page 437
        // This must stop the test when the name is missing, because the index is used as a
        // subscript next.
        ASSERT_GE(index, 0) << "the entries: " << ::testing::PrintToString(directory_entries());
        EXPECT_STREQ(entry_table[index].ext, "TXT");
        cell c = long_cell(index);
        EXPECT_EQ(machine::text_at(c.column, c.row, 5),
                  "\xA5"
                  "ANDU");
        // And the name leads back to the host file, typed in either case.
        dos_result h = dos_open(
            "C:\\DOCS\\\xA4"
            "andu.txt",
            0);
        // 0xA4 is the lower-case letter in code page 437 and 0xA5 the capital. A clear carry means
        // that DOS found the host file, whose name is in UTF-8, from the lower-case spelling.
        ASSERT_FALSE(h.carry);
        EXPECT_FALSE(dos_close(h.ax).carry);
    });
}

// Both long names shorten to LONGDI plus a number. If the numbers were dealt out afresh in sorted
// order, the new sibling would become LONGDI~1 and the panel's path would suddenly lead into it. A
// short name once given has to stay with its host directory.
TEST(panel_entries, a_sibling_made_on_the_host_never_takes_the_panels_directory) {
    run_scenario([](const scratch_directory& scratch) {
        scratch.make("c/long directory one/inner1");
        machine::options o = drive_c(scratch);
        o.start_directory = scratch.at("c") + "/long directory one";
        ASSERT_TRUE(start_torv(o));
        ASSERT_EQ(std::string(machine::text_at(9, 2, 11)), "C:\\LONGDI~1");
        // A sibling sorting before it, made while the panel shows it.
        scratch.make("c/long directory 0/inner0");
        // F6 selects the mask for all files, which makes the program read the directory again
        // through the short path it already holds.
        press_and_wait(key::f6);
        EXPECT_EQ(std::string(machine::text_at(9, 2, 11)), "C:\\LONGDI~1");
        std::set<std::string> names = listed_names();
        // The path on the screen would look the same in either directory, so the differently named
        // children tell which one was really read.
        EXPECT_TRUE(names.count("INNER1")) << ::testing::PrintToString(names);
        EXPECT_FALSE(names.count("INNER0")) << "the sibling's entries";
    });
}

TEST(panel_entries, dot_entries_are_special_and_the_cursor_starts_on_the_parent) {
    run_scenario([](const scratch_directory& scratch) {
        scratch.write("c/docs/file.txt", "x");
        ASSERT_TRUE(start_torv(drive_c(scratch, "docs")));
        int first = drive_entry_count;
        EXPECT_EQ(entry_text(first), ".");
        EXPECT_EQ(entry_table[first].attr, entry_kind::current);
        EXPECT_EQ(entry_text(first + 1), "..");
        EXPECT_EQ(entry_table[first + 1].attr, entry_kind::parent);
        // 0x10 is the DOS directory bit. The dot entries do not show it in the table although DOS
        // reports them as directories; they count neither as directories nor as plain files, and
        // are known by their own kinds.
        for (int i : {first, first + 1}) {
            EXPECT_EQ(entry_has_attr(i, 0x10), 0) << entry_text(i);
            EXPECT_EQ(is_plain_file(i), 0) << entry_text(i);
        }
        EXPECT_EQ(cursor_index, first + 1);
        // The bar stands on "..": its colour with the halves exchanged.
        cell bar = long_cell(first + 1);
        // The low half of an attribute is the text colour and the high half the background, so
        // exchanging them turns 0x1F, for example, into 0xF1.
        uint8_t special = static_cast<uint8_t>(settings_block.attr_special);
        EXPECT_EQ(machine::attribute_at(bar.column, bar.row), uint8_t((special << 4) | (special >> 4)));
        EXPECT_EQ(machine::text_at(bar.column + 12, bar.row, 9), "<mother> ");
        cell dot = long_cell(first);
        EXPECT_EQ(machine::text_at(dot.column + 12, dot.row, 9), " <child> ");
        // The bar is on the parent, so this entry keeps the colour unexchanged.
        EXPECT_EQ(machine::attribute_at(dot.column, dot.row), special);
    });
}

TEST(panel_entries, a_root_has_no_dot_entries_and_the_cursor_starts_on_its_drive) {
    run_scenario([](const scratch_directory& scratch) {
        scratch.write("c/only.txt", "x");
        ASSERT_TRUE(start_torv(drive_c(scratch)));
        // DOS keeps no "." or ".." in a root directory, so there is no parent to start on.
        EXPECT_EQ(directory_entries(), std::vector<std::string>{"ONLY.TXT"});
        // A: is entry 0 and B: entry 1, both listed though they are empty.
        EXPECT_EQ(cursor_index, 2) << "C:'s entry";
        cell bar = long_cell(2);
        uint8_t special = static_cast<uint8_t>(settings_block.attr_special);
        EXPECT_EQ(machine::text_at(bar.column, bar.row, 2), "C:");
        EXPECT_EQ(machine::attribute_at(bar.column, bar.row), uint8_t((special << 4) | (special >> 4)));
    });
}

TEST(panel_entries, each_mask_key_lists_its_files_and_every_directory) {
    run_scenario([](const scratch_directory& scratch) {
        for (const char* name : {"main.asm", "main.as", "readme", "x.c", "y.h", "run.log", "a.lzh", "b.zip"})
            scratch.write(std::string("c/") + name, "x");
        scratch.make("c/sub.asm.d");  // a directory passes whatever its name
        scratch.make("c/tools");
        ASSERT_TRUE(start_torv(drive_c(scratch)));
        // The directories' names are taken from the table because sub.asm.d does not fit the 8.3
        // form and is listed under a short name made for it. They are collected before any mask
        // key is pressed, and each mask must then let both through.
        std::set<std::string> directories;
        for (int i = drive_entry_count; i < entry_count; ++i)
            if (entry_has_attr(i, 0x10)) directories.insert(entry_text(i));
        // Without this an empty set would let the loop pass even if no directory were ever listed.
        ASSERT_EQ(directories.size(), 2u);

        struct {
            uint16_t key;
            uint16_t selector;
            std::set<std::string> files;
        } const cases[] = {
            {key::f7, 6, {"X.C"}},       // F7
            {key::f8, 7, {"MAIN.ASM"}},  // F8: neither MAIN.AS nor README
            {key::f9, 8, {"Y.H"}},
            {key::f10, 9, {"RUN.LOG"}},
            {key::f11, 10, {"A.LZH"}},  // F11
            {key::f12, 11, {"B.ZIP"}},
            {key::f6, 5, {"MAIN.ASM", "MAIN.AS", "README", "X.C", "Y.H", "RUN.LOG", "A.LZH", "B.ZIP"}},  // F6
        };
        // The narrow masks run one after another in the same session, so each has to replace the
        // one before. F6 comes last and must bring back every file the others hid.
        for (const auto& c : cases) {
            press_and_wait(c.key);
            std::set<std::string> expected = c.files;
            expected.insert(directories.begin(), directories.end());
            EXPECT_EQ(listed_names(), expected) << "key " << std::hex << c.key;
            EXPECT_EQ(mask_selector, c.selector);
        }
    });
}

TEST(panel_entries, the_typed_wild_card_filters_names_and_extensions) {
    run_scenario([](const scratch_directory& scratch) {
        for (const char* name : {"ab.txt", "a.txt", "abc.txt", "ax.doc", "b.txt"})
            scratch.write(std::string("c/") + name, "x");
        ASSERT_TRUE(start_torv(drive_c(scratch)));
        // The question mark stands for exactly one character here: A? takes AB and AX, but neither
        // A nor ABC. Name and extension are matched apart, so A? with TXT drops AX.DOC. The last
        // case matches nothing and must leave an empty list after the drives.
        struct {
            const char* name;
            const char* ext;
            std::set<std::string> files;
        } const cases[] = {
            {"A?", "*", {"AB.TXT", "AX.DOC"}},
            {"A?", "TXT", {"AB.TXT"}},
            {"*", "*", {"AB.TXT", "A.TXT", "ABC.TXT", "AX.DOC", "B.TXT"}},
            {"*", "D*", {"AX.DOC"}},
            {"Q*", "*", {}},
        };
        for (const auto& c : cases) {
            // The program waits for a key: the typed wild card's state can be
            // set as its own command would leave it.
            std::snprintf(wild_name_mask, sizeof wild_name_mask, "%s", c.name);
            std::snprintf(wild_ext_mask, sizeof wild_ext_mask, "%s", c.ext);
            // Selector 4 makes the two typed masks count; the mask keys use 5 to 11. Redraw level
            // 1 then has the program read the directory again with them, and the list may be
            // looked at only after wait_idle.
            mask_selector = 4;
            redraw_level = 1;
            machine::wait_idle();
            EXPECT_EQ(listed_names(), c.files) << c.name << "." << c.ext;
        }
        // The mask field shows the typed wild card, right-aligned.
        EXPECT_EQ(machine::text_at(67, 3, 12), std::string(8, ' ') + "Q*.*");
    });
}

TEST(panel_entries, a_directory_beyond_the_table_stops_at_its_last_slot) {
    run_scenario(
        [](const scratch_directory& scratch) {
            // With "." and ".." DOS returns 1,102 entries, and the three drives come on top, well
            // past the table's 1,020 slots.
            for (int i = 0; i < 1100; ++i)
                scratch.write("c/big/f" + std::to_string(i) + ".dat", "");
            ASSERT_TRUE(start_torv(drive_c(scratch, "big")));
            EXPECT_EQ(entry_count, entry_table_slots);
            // 1,020 entries make 30 pages of 34 exactly.
            EXPECT_EQ(machine::text_at(72, 4, 2), "30");
            std::vector<std::string> dos = dos_listing("C:\\BIG\\*.*");
            // This makes sure that the resize below shortens the list. On a shorter one it would
            // add empty names instead.
            ASSERT_GT(dos.size(), 1020u);
            // The drives take their slots first, so 1,020 - 3 = 1,017 are left for the directory.
            dos.resize(entry_table_slots - drive_entry_count);
            EXPECT_EQ(directory_entries(), dos) << "the first entries DOS returns, and no more";
            // Page 1 is showing at the start, so 29 presses lead to page 30. Column 67 holds the
            // current page and column 72 the number of pages.
            for (int page = 1; page < 30; ++page)
                press_and_wait(key::page_up);  // PgUp walks forward
            EXPECT_EQ(machine::text_at(67, 4, 2), "30");
            EXPECT_FALSE(machine::ended());
        },
        120);
}

TEST(panel_entries, marks_survive_a_re_read_that_keeps_them) {
    run_scenario([](const scratch_directory& scratch) {
        for (const char* name : {"p.txt", "q.txt", "r.txt"})
            scratch.write(std::string("c/") + name, std::string(100, 'x'));
        ASSERT_TRUE(start_torv(drive_c(scratch)));
        // Mark R, then P (numbers 0 and 1).
        for (const char* name : {"R.TXT", "P.TXT"}) {
            ASSERT_GE(index_of(name), 0);
            cursor_onto(index_of(name));
            press_and_wait('\t');
        }
        // P and R are the same size, so each accounts for half of this; the check after P is
        // removed relies on it.
        uint32_t bytes = marked_bytes;
        // A new file takes a place among the others.
        scratch.write("c/a.txt", "x");
        // Level 3 reads the directory again but keeps the marks. A.TXT may shift the others to new
        // slots, so the marks have to follow the files and not the positions.
        redraw_level = 3;
        machine::wait_idle();
        EXPECT_EQ(entry_table[index_of("R.TXT")].mark, 0);
        EXPECT_EQ(entry_table[index_of("P.TXT")].mark, 1);
        EXPECT_EQ(entry_table[index_of("Q.TXT")].mark, -1);
        EXPECT_EQ(entry_table[index_of("A.TXT")].mark, -1);
        EXPECT_EQ(marked_count, 2);
        EXPECT_EQ(marked_bytes, bytes);
        // Carrying marks over spends no numbers: the next file marked would get 2.
        EXPECT_EQ(mark_counter, 2);
        // A marked file that has gone takes its share of the totals along.
        std::filesystem::remove(scratch.at("c/p.txt"));
        redraw_level = 3;
        machine::wait_idle();
        // R keeps its 0 though it is the only marked file left.
        EXPECT_EQ(entry_table[index_of("R.TXT")].mark, 0);
        EXPECT_EQ(marked_count, 1);
        EXPECT_EQ(marked_bytes, bytes / 2);
        EXPECT_EQ(mark_counter, 2) << "numbers are not given back";
        // A level-2 rebuild clears them.
        redraw_level = 2;
        machine::wait_idle();
        for (int i = 0; i < entry_count; ++i)
            EXPECT_EQ(entry_table[i].mark, -1) << entry_text(i);
        EXPECT_EQ(marked_count, 0);
    });
}

}  // namespace

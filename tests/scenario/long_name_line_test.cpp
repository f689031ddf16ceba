// The real name of the entry under the bar on the message row: shown for
// aliases and names in another case, cut with a mark where the row ends,
// taken by a command's message and brought back by the bar, and never
// shown for a plain name or where DOS has no long names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "copy_scenario.h"
#include "panel/file_entries.h"
#include "panel/file_list.h"
#include "panel_scenario.h"
#include "screen/keyboard.h"
#include "screen/screen_layout.h"
#include "settings/settings_block.h"

namespace {

using namespace panel_scenario;

const std::vector<std::string> photos = {"IMG_20201231_101010.jpg", "IMG_20201231_111111.jpg",
                                         "IMG_20201231_121212.jpg", "IMG_20201231_131313.jpg",
                                         "IMG_20201231_141414.jpg"};

int message_row() {
    return screen_layout.message_row;
}

// The message row from the message column to the row's end.
std::string message_text() {
    int column = list_geometry.message_column;
    return machine::text_at(column, message_row(), machine::columns() - column);
}

std::string blanks_after(const std::string& text) {
    return text + std::string(machine::columns() - list_geometry.message_column - text.size(), ' ');
}

// The host name of the photo or directory under the bar.
std::string real_name_under_bar() {
    std::string alias = entry_text(cursor_index);
    if (alias == "OLDPHO~1") return "Old Photos";
    if (alias.rfind("IMG_20~", 0) == 0) return photos[alias[7] - '1'];
    return "";
}

bool row_is_blank() {
    return machine::row_text(message_row()).find_first_not_of(' ') == std::string::npos;
}

machine::options photos_on(const scratch_directory& scratch, const std::string& flags = "") {
    for (const std::string& photo : photos)
        scratch.write("c/" + photo, photo);
    scratch.make("c/Old Photos");
    scratch.write("c/README.TXT", "plain");
    machine::options o = drive_c(scratch);
    o.drives += flags;
    return o;
}

TEST(long_name_line, the_bar_over_each_aliased_photo_shows_its_real_name) {
    run_scenario([](const scratch_directory& scratch) {
        ASSERT_TRUE(start_torv(photos_on(scratch)));
        std::vector<std::string> shown;
        for (int n = 1; n <= 5; ++n) {
            int index = index_of("IMG_20~" + std::to_string(n) + ".JPG");
            ASSERT_NE(index, -1);
            cursor_onto(index);
            shown.push_back(message_text());
            EXPECT_EQ(machine::attribute_at(list_geometry.message_column, message_row()),
                      attribute_of(settings_block.attr_background));
        }
        // Aliases are numbered in host-name order.
        for (std::size_t i = 0; i < photos.size(); ++i)
            EXPECT_EQ(shown[i], blanks_after(photos[i]));
        cursor_onto(index_of("OLDPHO~1"));
        EXPECT_EQ(message_text(), blanks_after("Old Photos"));
        // A plain name takes the long name away; nothing is written for it.
        cursor_onto(index_of("README.TXT"));
        EXPECT_TRUE(row_is_blank());
    });
}

TEST(long_name_line, a_commands_message_replaces_it_and_the_bar_brings_it_back) {
    run_scenario([](const scratch_directory& scratch) {
        machine::options o = photos_on(scratch);
        scratch.make("c/dst");
        ASSERT_TRUE(start_torv(o));
        cursor_onto(index_of("IMG_20~3.JPG"));
        EXPECT_EQ(message_text(), blanks_after(photos[2]));
        copy_scenario::watch_notes();
        copy_scenario::copy_to("C:\\DST");
        machine::watch_program(nullptr);
        ASSERT_EQ(copy_scenario::read_file(scratch.at("c/dst/" + photos[2])), photos[2]);
        // The note stood alone on the row: nothing of the name behind it.
        EXPECT_TRUE(copy_scenario::noted("Copying IMG_20~3.JPG to C:\\DST\\"))
            << copy_scenario::screen_dump();
        for (const std::string& note : copy_scenario::notes) {
            if (note.find("Copying") != std::string::npos) {
                EXPECT_EQ(note.find("IMG_20201231"), std::string::npos) << note;
            }
        }
        // The panel is drawn again, and the bar with it.
        EXPECT_EQ(message_text(), blanks_after(real_name_under_bar()));
        cursor_onto(index_of("IMG_20~4.JPG"));
        EXPECT_EQ(message_text(), blanks_after(photos[3]));
    });
}

// A copy of marked files takes the row for its notes from the first file
// to the last: the bar moves over each file without its long name, and the
// name is back once the copy is over.
TEST(long_name_line, a_copy_of_marked_files_keeps_the_row_for_its_notes) {
    run_scenario([](const scratch_directory& scratch) {
        machine::options o = photos_on(scratch);
        scratch.make("c/dst");
        ASSERT_TRUE(start_torv(o));
        copy_scenario::mark("IMG_20~2.JPG");
        copy_scenario::mark("IMG_20~4.JPG");
        copy_scenario::mark("IMG_20~5.JPG");
        copy_scenario::watch_notes();
        copy_scenario::copy_to("C:\\DST");
        machine::watch_program(nullptr);
        for (int n : {1, 3, 4})
            EXPECT_EQ(copy_scenario::read_file(scratch.at("c/dst/" + photos[n])), photos[n]);
        EXPECT_TRUE(copy_scenario::noted("Copying IMG_20~4.JPG to C:\\DST\\"))
            << copy_scenario::screen_dump();
        // From the first file's note on (the bar's name before the command
        // stands on the row until then).
        bool copying = false;
        for (const std::string& note : copy_scenario::notes) {
            copying = copying || note.rfind("Copying", 0) == 0;
            if (copying) {
                EXPECT_EQ(note.find("IMG_20201231"), std::string::npos) << note;
            }
        }
        EXPECT_TRUE(copying);
        cursor_onto(index_of("IMG_20~4.JPG"));
        EXPECT_EQ(message_text(), blanks_after(photos[3]));
    });
}

// A name of 200 bytes at each layout's width: whole characters up to the
// cell before the row's end, then the mark.
TEST(long_name_line, a_long_name_is_cut_at_a_character_boundary_with_a_mark) {
    for (uint16_t columns : {80, 100, 132}) {
        run_scenario([columns](const scratch_directory& scratch) {
            std::string name;
            for (int i = 0; name.size() < 196; ++i)
                name += "part" + std::to_string(i) + " ";
            name = name.substr(0, 196) + ".txt";
            ASSERT_EQ(name.size(), 200u);
            scratch.write("c/" + name, "x");
            machine::options o = drive_c(scratch);
            o.columns = columns;
            ASSERT_TRUE(start_torv(o));
            cursor_onto(drive_entry_count);
            int room = columns - list_geometry.message_column;
            EXPECT_EQ(message_text(), name.substr(0, room - 1) + ">") << columns << " columns";
        });
    }
}

TEST(long_name_line, a_double_byte_name_is_never_cut_inside_a_character) {
    for (uint16_t columns : {80, 100, 132}) {
        run_scenario([columns](const scratch_directory& scratch) {
            // "a" and seventy kanji: characters start at odd bytes.
            std::string host = "a";
            std::string dos = "a";
            for (int i = 0; i < 70; ++i) {
                host += "\xE6\x97\xA5";  // U+65E5
                dos += "\x93\xFA";
            }
            scratch.write("c/" + host + ".txt", "x");
            machine::options o = drive_c(scratch);
            o.columns = columns;
            o.double_byte = true;
            ASSERT_TRUE(start_torv(o));
            cursor_onto(drive_entry_count);
            int room = columns - list_geometry.message_column;
            int shown = room - 1;
            if (shown % 2 == 0) --shown;  // the cut would fall inside a character
            std::string expected = dos.substr(0, shown) + ">";
            expected.resize(room, ' ');
            EXPECT_EQ(message_text(), expected) << columns << " columns";
        });
    }
}

TEST(long_name_line, shows_nothing_for_plain_names_or_where_dos_has_no_long_names) {
    run_scenario([](const scratch_directory& scratch) {
        ASSERT_TRUE(start_torv(photos_on(scratch, ",short")));
        for (const char* name : {"IMG_20~1.JPG", "OLDPHO~1", "README.TXT", "IMG_20~5.JPG"}) {
            cursor_onto(index_of(name));
            EXPECT_TRUE(row_is_blank()) << name;
        }
    });
}

}  // namespace

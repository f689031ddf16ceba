// The information rows above the list: the drive's figures, the path, the
// cursor entry's details and file class, the drive classes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>

#include <cstdlib>
#include <string>

#include "panel/disk_info.h"
#include "panel/file_entries.h"
#include "panel/file_list.h"
#include "panel_scenario.h"
#include "platform/host/dos/linux/fault_seams.h"
#include "settings/settings_block.h"

namespace {

using namespace panel_scenario;

// Free space may move a little while other programs write to the same file
// system; total and cluster may not.
constexpr int64_t free_space_slack = 64 << 20;

// The screen and `panel_disk` are both compared with `host_figures`, but by different rules. A
// shown figure may have been rounded to K, M or G, so it gets a tolerance of 1% of the total; free
// and used get a further 64 MiB, because other programs may write meanwhile. Total and cluster in
// `panel_disk` are unrounded and must match exactly.
TEST(info_area, the_figures_agree_with_the_host_file_system) {
    run_scenario([](const scratch_directory& scratch) {
        ASSERT_TRUE(start_torv(drive_c(scratch, "work")));
        dos_figures expected = host_figures(scratch.at("c"));
        EXPECT_EQ(machine::text_at(1, 1, 7), " Total:");
        EXPECT_EQ(machine::text_at(22, 1, 5), "Free:");
        EXPECT_EQ(machine::text_at(41, 1, 5), "Used:");
        // Within 1% (a figure too long for its field is shown in K, M or
        // G), and exact where it fits.
        double total = shown_bytes(9, 1, 11);
        double free = shown_bytes(28, 1, 11);
        double used = shown_bytes(47, 1, 11);
        // The tolerance is taken from the total for all three figures, so a nearly full or nearly
        // empty drive does not make it vanish for the smaller one.
        double slack = double(expected.total) / 100;
        EXPECT_NEAR(total, double(expected.total), slack);
        EXPECT_NEAR(free, double(expected.free), slack + double(free_space_slack));
        EXPECT_NEAR(used, double(expected.total - expected.free), slack + double(free_space_slack));
        EXPECT_EQ(panel_disk.total, expected.total);
        EXPECT_EQ(panel_disk.cluster, expected.cluster);
        EXPECT_EQ(machine::text_at(1, 2, 7), " Path =");
        // The host directory is "work"; the screen shows the DOS spelling. The blanks after it
        // check that nothing else stands behind the path.
        EXPECT_EQ(machine::text_at(9, 2, 10), "C:\\WORK   ");
        EXPECT_EQ(machine::text_at(61, 1, 13), "Marked Files:");
        EXPECT_EQ(machine::text_at(61, 2, 6), "Bytes:");
        EXPECT_EQ(machine::text_at(61, 3, 6), "Mask: ");
        EXPECT_EQ(machine::text_at(67, 3, 12), "        *.* ") << "the F6 label";
        // The narrow layout has no cluster, Local/Rem or FileClass fields.
        EXPECT_EQ(machine::row_text(1).find("Cluster"), std::string::npos);
        EXPECT_EQ(machine::row_text(3).find("FileClass"), std::string::npos);
    });
}

TEST(info_area, the_figures_of_a_small_file_system_are_exact) {
    // 40 MiB in blocks of the file system's own size, shown in bytes.
    small_file_system fs(40 * 1024);
    if (!fs.ok()) GTEST_SKIP() << "mounting a tmpfs needs root";
    std::string root = fs.path();
    run_scenario([&root](const scratch_directory&) {
        machine::options o;
        o.drives = "C=" + root;
        o.start_directory = root;
        // The Cluster field needs the wider layout; the narrow one does not show it.
        o.columns = 100;
        ASSERT_TRUE(start_torv(o));
        dos_figures expected = host_figures(root);
        EXPECT_EQ(shown_number(72, 1, 6), int64_t(expected.cluster)) << "Cluster:";
        EXPECT_EQ(shown_number(9, 1, 11), int64_t(expected.total));
        EXPECT_EQ(shown_number(28, 1, 11), int64_t(expected.free));
        EXPECT_EQ(shown_number(47, 1, 11), int64_t(expected.total - expected.free));
        // This checks the mounted file system itself. At another size the comparisons above could
        // still agree with each other.
        EXPECT_EQ(expected.total, 40u * 1024 * 1024);
    });
}

TEST(info_area, the_medium_layout_shows_the_cluster_local_and_file_class) {
    run_scenario([](const scratch_directory& scratch) {
        scratch.write("c/prog.c", "int x;");
        scratch.write("c/notes.txt", "x");
        machine::options o = drive_c(scratch);
        o.columns = 100;
        ASSERT_TRUE(start_torv(o));
        dos_figures expected = host_figures(scratch.at("c"));
        EXPECT_EQ(machine::text_at(62, 1, 10), "Cluster:  ");
        EXPECT_EQ(shown_number(72, 1, 6), int64_t(expected.cluster));
        EXPECT_EQ(machine::text_at(62, 2, 10), "Local/Rem:");
        EXPECT_EQ(machine::text_at(73, 2, 6), "Local ");
        EXPECT_EQ(machine::text_at(62, 3, 10), "FileClass:");
        // Read before the cursor moves, while it is still on a drive.
        EXPECT_EQ(machine::text_at(73, 3, 3), "NO ") << "the drive entry";
        struct {
            const char* name;
            const char* file_class;
        } const cases[] = {{"PROG.C", "C  "}, {"NOTES.TXT", "NO "}};
        // The field goes from "NO" to "C" and back to "NO", so the last case also checks that an
        // earlier class is overwritten.
        for (const auto& c : cases) {
            cursor_onto(index_of(c.name));
            EXPECT_EQ(machine::text_at(73, 3, 3), c.file_class) << c.name;
        }
    });
}

TEST(info_area, a_long_path_is_shortened_at_its_components) {
    // The lengths noted here leave out the "C:". Five components of eight letters with a backslash
    // each make 45, and "\AB" makes 48, which with the drive fills the 50 columns exactly. One
    // letter more no longer fits, so whole components are dropped from the front and "?" stands in
    // their place. In the last case dropping one would still leave 3 + 6 * 9 = 57, so two go and
    // 48 remain.
    const std::string five = "aaaaaaaa/bbbbbbbb/cccccccc/dddddddd/eeeeeeee";  // 45 as a DOS path
    struct {
        std::string path;
        std::string shown;
    } const cases[] = {
        {five + "/ab", "C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\AB"},              // 48: whole
        {five + "/abc", "C:?\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\ABC"},                     // 49
        {five + "/ffffffff/gggggggg", "C:?\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF\\GGGGGGGG"},  // 63
    };
    for (const auto& c : cases) {
        run_scenario([&c](const scratch_directory& scratch) {
            ASSERT_TRUE(start_torv(drive_c(scratch, c.path)));
            std::string field = machine::text_at(9, 2, 50);
            // `shown` may be at most 50 long: the subtraction is unsigned and would wrap for a
            // longer one. The first case uses all 50 and gets no blanks.
            EXPECT_EQ(field, c.shown + std::string(50 - c.shown.size(), ' ')) << c.path;
        });
    }
}

TEST(info_area, the_file_line_describes_the_cursor_entry) {
    run_scenario([](const scratch_directory& scratch) {
        std::string locked = scratch.write("c/w/locked.dat", "12345678");
        // The mode is changed before the program starts, so the entry is already read-only when
        // the directory is first read.
        chmod(locked.c_str(), 0444);
        // Starting in a subdirectory provides the ".." entry that is checked first.
        ASSERT_TRUE(start_torv(drive_c(scratch, "w")));
        EXPECT_EQ(machine::text_at(1, 3, 7), " File: ");
        // On "..": its tag, and never R or H.
        std::string parent = machine::text_at(9, 3, 50);
        EXPECT_EQ(parent.substr(0, 2), "..");
        EXPECT_EQ(parent.substr(13, 9), "<mother> ");
        EXPECT_EQ(parent.substr(43, 3), "_ _");
        cursor_onto(index_of("LOCKED.DAT"));
        std::string line = machine::text_at(9, 3, 50);
        // The name part is padded to eight places, so the dot stands at offset 8 whatever the
        // length of the name.
        EXPECT_EQ(line.substr(0, 12), "LOCKED  .DAT");
        EXPECT_EQ(line.substr(13, 10), "         8");
        EXPECT_EQ(line.substr(25, 2).find_first_not_of("0123456789"), std::string::npos) << "date";
        // The time begins at offset 34 as hh:mm:ss, which puts its colons at 36 and 39.
        EXPECT_EQ(line[36], ':') << "time with seconds";
        EXPECT_EQ(line[39], ':');
        EXPECT_EQ(line.substr(43, 3), "R _") << "read-only, not hidden";
        // A read-only entry is also told apart by its colour, taken from the settings and not
        // written here as a number.
        EXPECT_EQ(machine::attribute_at(9, 3), uint8_t(settings_block.attr_readonly));
        chmod(locked.c_str(), 0644);
    });
}

TEST(info_area, drives_are_classified_when_they_become_current) {
    run_scenario([](const scratch_directory& scratch) {
        machine::options o;
        o.drives = "C=" + scratch.make("c") + ";D=" + scratch.make("d") +
                   ",removable;E=" + scratch.make("e") + ",remote";
        // Starting on E: makes it the current drive, so it gets its class at start-up while D: is
        // left unvisited.
        o.start_directory = scratch.at("e");
        o.columns = 100;
        ASSERT_TRUE(start_torv(o));
        // A: to E: are entries 0 to 4, so the row of a drive below is 5 plus its index. A
        // different count would move all of those rows.
        ASSERT_EQ(drive_entry_count, 5);
        // Medium layout: the long format's class name stands at offset 14.
        EXPECT_EQ(machine::text_at(4 + 14, 5 + 2, 8), "HardDisk") << "C: keeps its preset class";
        EXPECT_EQ(machine::text_at(4 + 14, 5 + 3, 8), "UnKnown ") << "D: has never been current";
        EXPECT_EQ(machine::text_at(4 + 14, 5 + 4, 8), "Remote  ");
        EXPECT_EQ(drive_class_at(4), drive_class::remote);
        EXPECT_EQ(machine::text_at(73, 2, 6), "Remote");
        // `drive_class_of` gives a class for D: although its entry on the screen was still
        // unknown. The size it goes by is that of the host file system holding the scratch
        // directory.
        EXPECT_EQ(drive_class_of('D'), drive_class::mo_disk) << "removable and larger than 8 MB";
        EXPECT_EQ(drive_class_of('C'), drive_class::hard_disk);
        EXPECT_EQ(drive_class_of('A'), drive_class::unknown) << "an empty floppy drive has no figures";
    });
}

// A failed query shows " MediaErr " where the field begins, in the 11-wide
// fields of the information row and of the drive entries of wider screens.
TEST(info_area, media_error_stands_at_the_field_column) {
    run_scenario([](const scratch_directory& scratch) {
        machine::options o = drive_c(scratch);
        o.columns = 100;
        ASSERT_TRUE(start_torv(o));
        press_and_wait('N', left_shift);
        int x = 0;
        int y = 0;
        // Entry 0 is drive A:. Its place depends on the list format just chosen, so it is asked
        // for and not written as fixed columns.
        entry_position(0, x, y);
        // The text of 10 characters gets one blank to fill the 11 columns; two more blanks and
        // "bytes" make up the 18 read here.
        EXPECT_EQ(machine::text_at(x + list_geometry.free_offset, y, 18), " MediaErr    bytes")
            << "A: is empty";

        // The current drive's figures fail too: read again, the root is.
        host::dos::faults::fail(host::dos::host_call::statvfs, EIO, 1, host::dos::faults::every_use);
        // The fault has to be in force while this key is handled, because that is when the figures
        // are read again. It is lifted right after the wait, and the message stays on the screen
        // to be checked.
        press_and_wait(0x08);
        host::dos::faults::reset();
        // "Free:" at column 22 and one blank lead to the field at 28, so the message starts where
        // the number would, with its own leading blank.
        EXPECT_EQ(machine::text_at(22, 1, 17), "Free:  MediaErr  ");
        EXPECT_EQ(machine::text_at(41, 1, 17), "Used:  MediaErr  ");
    });
}

}  // namespace

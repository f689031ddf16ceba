// Start-up takes DOS's drive and directory as the panel's, and quitting
// puts the start drive and directory back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/core_state.h"
#include "panel/disk_info.h"
#include "panel/paths.h"
#include "panel_scenario.h"
#include "platform/dos.h"

namespace {

using namespace panel_scenario;

std::string host_current_directory() {
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string();
}

TEST(startup, the_panel_starts_in_dos_current_drive_and_directory) {
    run_scenario([](const scratch_directory& scratch) {
        machine::options o;
        o.drives = "C=" + scratch.make("c") + ";E=" + scratch.make("e");
        o.start_directory = scratch.make("e/docs/old");
        ASSERT_TRUE(start_torv(o));
        EXPECT_EQ(std::string(current_drive), "E:");
        // DOS paths come in capitals with a leading backslash and no drive, so the host's
        // e/docs/old reads \DOCS\OLD.
        EXPECT_EQ(std::string(current_path), "\\DOCS\\OLD");
        EXPECT_EQ(std::string(start_directory.drive), "E:");
        EXPECT_EQ(std::string(start_directory.path), "\\DOCS\\OLD") << "a drive of 3 MB and more";
        EXPECT_GE(panel_disk.total, 3145728u);
        EXPECT_EQ(drive_entry_count, 5);
    });
}

TEST(startup, quitting_puts_the_start_drive_and_directory_back) {
    run_scenario([](const scratch_directory& scratch) {
        machine::options o;
        o.drives = "C=" + scratch.make("c") + ";E=" + scratch.make("e");
        o.start_directory = scratch.make("c/docs");
        scratch.make("c/docs/sub");
        ASSERT_TRUE(start_torv(o));
        // Elsewhere when the user quits: another drive, and another
        // directory on the start drive.
        ASSERT_FALSE(dos_change_dir("C:\\DOCS\\SUB").carry);
        (void)dos_select_disk(4);
        // This call counts drives from 0 for A:, so 4 is E: here and the 2 expected after the quit
        // is C:.
        ASSERT_EQ(dos_get_default_drive(), 4);
        machine::type_text("q");
        machine::wait_idle();
        ASSERT_TRUE(machine::ended());
        EXPECT_EQ(dos_get_default_drive(), 2);
        char directory[64] = {};
        // Drive 0 means the current drive in this call, so the answer is about C: only because the
        // drive was checked just before. DOS gives the directory without a leading backslash.
        ASSERT_FALSE(dos_get_current_dir(0, directory).carry);
        EXPECT_EQ(std::string(directory), "DOCS");
        // The host process has to be back in the directory too. getcwd gives a path with links
        // resolved, so the expected one is made canonical before comparing.
        EXPECT_EQ(std::filesystem::path(host_current_directory()),
                  std::filesystem::canonical(scratch.at("c/docs")));
    });
}

TEST(startup, quitting_from_a_small_start_drive_puts_back_only_the_drive) {
    small_file_system fs(1024);  // below 3,145,728 bytes: a floppy, to the program
    if (!fs.ok()) GTEST_SKIP() << "mounting a tmpfs needs root";
    std::string small = fs.path();
    run_scenario([&small](const scratch_directory& scratch) {
        std::filesystem::create_directories(small + "/sub");
        std::filesystem::create_directories(small + "/other");
        machine::options o;
        o.drives = "C=" + scratch.make("c") + ";D=" + small;
        o.start_directory = small + "/sub";
        ASSERT_TRUE(start_torv(o));
        EXPECT_EQ(std::string(start_directory.drive), "D:");
        // On a drive this small the start directory is not remembered: the path stays empty
        // although the program started in \SUB.
        EXPECT_EQ(std::string(start_directory.path), "");
        // D: is left in \OTHER and C: made current, so the checks after the quit can tell the
        // drive put back from the directory left alone.
        ASSERT_FALSE(dos_change_dir("D:\\OTHER").carry);
        (void)dos_select_disk(2);
        machine::type_text("q");
        machine::wait_idle();
        ASSERT_TRUE(machine::ended());
        EXPECT_EQ(dos_get_default_drive(), 3);
        char directory[64] = {};
        // Here 4 is D:, since this call counts from 1 for A: and keeps 0 for the current drive,
        // while the default drive above counts from 0 and gives 3 for the same D:.
        ASSERT_FALSE(dos_get_current_dir(4, directory).carry);
        EXPECT_EQ(std::string(directory), "OTHER") << "the directory is left where it was";
    });
}

}  // namespace

// The drive map, the start drive and directory, drives that do not exist or
// hold no disk, and DOS's current directory per drive with the host's
// working directory following it.
#include <gtest/gtest.h>

#include <cstring>

#include "dos_fixture.h"

namespace {

using namespace dos_test;

class dos_drives : public sandbox {};

TEST_F(dos_drives, bad_maps_are_refused_with_a_message) {
    dir("c");
    write_host_file(root / "file", "");
    struct bad_map {
        std::string map;
        const char* says;
    };
    const bad_map cases[] = {
        {"C=nowhere", "is not a directory"},
        {"C=file", "is not a directory"},
        {"C=c;C=c", "mapped twice"},
        {"1=c", "drive letter"},
        {"C:c", "expected a drive letter"},
        {"C=c,floppy", "unknown flag \"floppy\""},
        {"C=c,label=TWELVE CHARS", "1 to 11"},
        {"C=c,label=A*B", "character DOS does not allow"},
        {"C=c,label=CAF\xc3\x89", "byte (90h) DOS would take for the first half of a double-byte character"},
        {"C=c,label=STRA\xc3\x9f"
         "E",
         "byte (E1h) DOS would take for the first half"},
        {"C=c,label=", "1 to 11"},
        {";;", "maps no drive"},
    };
    for (const bad_map& k : cases) {
        std::string error;
        EXPECT_FALSE(host::dos_start(map_text(k.map, false).c_str(), error)) << k.map;
        EXPECT_NE(error.find(k.says), std::string::npos) << k.map << ": " << error;
    }
    // A removable drive may be empty at start: it is not ready then.
    std::string error;
    EXPECT_TRUE(host::dos_start(map_text("C=c;A=no_medium,removable", false).c_str(), error)) << error;
}

TEST_F(dos_drives, letters_up_to_the_highest_exist_and_above_do_not) {
    start("C=c;E=e,label=DATA,remote,removable");
    EXPECT_EQ(dos_get_list_of_lists()[0x20], 5);
    EXPECT_EQ(dos_get_list_of_lists()[0x10], 5);
    EXPECT_EQ(dos_select_disk(2), 5);

    uint16_t dx = 0xFFFF;
    struct drive_case {
        uint8_t number;  // 1 = A
        bool exists;
        uint16_t removable;
        uint16_t remote;
    };
    for (const drive_case& k :
         {drive_case{1, true, 0, 0}, drive_case{3, true, 1, 0}, drive_case{4, true, 0, 0},
          drive_case{5, true, 0, 0x1000}, drive_case{6, false, 0, 0}}) {
        dos_result removable = dos_ioctl_is_removable(k.number);
        dos_result remote = dos_ioctl_is_remote(k.number, dx);
        EXPECT_EQ(removable.carry, !k.exists) << int(k.number);
        EXPECT_EQ(remote.carry, !k.exists) << int(k.number);
        if (!k.exists) {
            EXPECT_EQ(removable.ax, dos_error::invalid_drive);
            continue;
        }
        EXPECT_EQ(removable.ax, k.removable) << int(k.number);
        EXPECT_EQ(dx & 0x1000, k.remote) << int(k.number);
    }
    // Beyond the last drive: no disk figures and no critical error.
    critical_guard guard(answer_fail);
    uint16_t a, b, t;
    EXPECT_EQ(dos_get_free_space(6, a, b, t), 0xFFFF);
    EXPECT_EQ(dos_get_free_space(27, a, b, t), 0xFFFF);
    EXPECT_TRUE(critical_calls.empty());
    char buffer[64];
    EXPECT_EQ(dos_get_current_dir(6, buffer).ax, dos_error::invalid_drive);
    // Selecting a drive that does not exist keeps the default.
    dos_select_disk(9);
    EXPECT_EQ(dos_get_default_drive(), 2);
}

TEST_F(dos_drives, each_drive_keeps_its_directory_and_the_host_follows_the_default) {
    fs::path c = dir("c/proj/deep");
    fs::path d = dir("d/docs");
    start("C=c;D=d");
    ASSERT_FALSE(dos_change_dir("C:\\PROJ\\DEEP").carry);
    ASSERT_FALSE(dos_change_dir("D:\\DOCS").carry);
    EXPECT_EQ(fs::current_path(), fs::canonical(c));
    ASSERT_FALSE(dos_change_dir("..").carry);
    EXPECT_EQ(fs::current_path(), fs::canonical(root / "c" / "proj"));

    dos_select_disk(3);
    EXPECT_EQ(dos_get_default_drive(), 3);
    EXPECT_EQ(fs::current_path(), fs::canonical(d));
    char buffer[64];
    ASSERT_FALSE(dos_get_current_dir(0, buffer).carry);
    EXPECT_STREQ(buffer, "DOCS");
    ASSERT_FALSE(dos_get_current_dir(3, buffer).carry);
    EXPECT_STREQ(buffer, "PROJ");
    // A relative path on another drive starts from that drive's directory.
    write_host_file(root / "c" / "proj" / "x.txt", "x");
    EXPECT_FALSE(dos_get_attributes("C:X.TXT").carry);
    EXPECT_TRUE(dos_get_attributes("X.TXT").carry);

    dos_select_disk(2);
    EXPECT_EQ(fs::current_path(), fs::canonical(root / "c" / "proj"));
}

TEST_F(dos_drives, the_start_is_the_host_directory_as_deep_as_dos_reaches) {
    fs::path inside = dir("c/My Projects/torv");
    fs::current_path(inside);
    start("C=c;D=d");
    EXPECT_EQ(dos_get_default_drive(), 2);
    char buffer[64];
    ASSERT_FALSE(dos_get_current_dir(0, buffer).carry);
    EXPECT_STREQ(buffer, "MYPROJ~1\\TORV");

    // Deeper than 63 characters: the deepest directory DOS can name.
    std::string chain;
    fs::path deep = root / "d";
    for (int i = 0; i < 8; ++i) {
        deep /= "level" + std::to_string(i) + "xx";
        chain += (chain.empty() ? "" : "\\") + std::string("LEVEL") + std::to_string(i) + "XX";
    }
    fs::create_directories(deep);
    fs::current_path(deep);
    start("C=c;D=d");
    EXPECT_EQ(dos_get_default_drive(), 3);
    ASSERT_FALSE(dos_get_current_dir(0, buffer).carry);
    EXPECT_EQ(std::string(buffer), chain.substr(0, 8 * 7 + 6));

    // Outside every drive: the root of C:.
    fs::current_path(root);
    start("C=c;D=d");
    EXPECT_EQ(dos_get_default_drive(), 2);
    ASSERT_FALSE(dos_get_current_dir(0, buffer).carry);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(fs::current_path(), fs::canonical(root / "c"));
}

TEST_F(dos_drives, a_start_directory_dos_cannot_name_gets_a_drive_of_its_own) {
    char buffer[64];
    // Named exactly: the start drive stays.
    fs::current_path(dir("c/sub"));
    start("C=c;D=d");
    std::string error;
    ASSERT_TRUE(host::dos_enter_start_directory(error)) << error;
    EXPECT_EQ(dos_get_default_drive(), 2);
    ASSERT_FALSE(dos_get_current_dir(0, buffer).carry);
    EXPECT_STREQ(buffer, "SUB");

    // Outside every drive: the letter after the highest, or the highest
    // free one when Z: is mapped.
    fs::path outside = dir("outside");
    struct letter_case {
        const char* map;
        uint8_t letter;
    };
    for (const letter_case& k : {letter_case{"C=c;D=d", 4}, letter_case{"C=c;Z=d", 24}}) {
        fs::current_path(outside);
        start(k.map);
        ASSERT_TRUE(host::dos_enter_start_directory(error)) << error;
        EXPECT_EQ(dos_get_default_drive(), k.letter) << k.map;
        ASSERT_FALSE(dos_get_current_dir(0, buffer).carry);
        EXPECT_STREQ(buffer, "");
        EXPECT_EQ(fs::current_path(), fs::canonical(outside));
        // Its DOS drive is the start directory, and the drives mapped keep theirs.
        write_host_file(outside / "HERE.TXT", "");
        EXPECT_EQ(names_of(find_all("*.*", 0)), std::vector<std::string>{"HERE.TXT"});
        fs::remove(outside / "HERE.TXT");
        EXPECT_FALSE(dos_get_current_dir(3, buffer).carry);
    }
}

TEST_F(dos_drives, a_directory_whose_name_begins_or_ends_with_a_blank_maps_with_a_closing_slash) {
    write_host_file(dir(" lead") / "A.TXT", "");
    write_host_file(dir("trail ") / "B.TXT", "");
    write_host_file(dir("trail") / "C.TXT", "");
    start("C= lead;D=trail /;E=trail ");
    EXPECT_EQ(names_of(find_all("C:\\*.*", 0)), std::vector<std::string>{"A.TXT"});
    EXPECT_EQ(names_of(find_all("D:\\*.*", 0)), std::vector<std::string>{"B.TXT"});
    // Without the slash the blanks at the end of an item are not part of it.
    EXPECT_EQ(names_of(find_all("E:\\*.*", 0)), std::vector<std::string>{"C.TXT"});
}

TEST_F(dos_drives, without_a_map_c_is_the_host_root_and_the_start_is_the_working_directory) {
    fs::path inside = dir("plain");
    fs::current_path(inside);
    unsetenv("TORV_DRIVES");
    std::string error;
    ASSERT_TRUE(host::dos_start(nullptr, error)) << error;
    EXPECT_EQ(dos_get_default_drive(), 2);
    EXPECT_EQ(dos_get_list_of_lists()[0x20], 3);
    char buffer[64];
    ASSERT_FALSE(dos_get_current_dir(0, buffer).carry);
    // The directory DOS reports leads back to where the host started.
    fs::current_path("/");
    ASSERT_FALSE(dos_change_dir((std::string("C:\\") + buffer).c_str()).carry);
    EXPECT_EQ(fs::current_path(), fs::canonical(inside));

    setenv("TORV_DRIVES", ("D=" + inside.string()).c_str(), 1);
    ASSERT_TRUE(host::dos_start(nullptr, error)) << error;
    EXPECT_EQ(dos_get_default_drive(), 3);
    setenv("TORV_DRIVES", "D=relative/dir", 1);
    EXPECT_FALSE(host::dos_start(nullptr, error));
    EXPECT_NE(error.find("absolute"), std::string::npos) << error;
}

}  // namespace

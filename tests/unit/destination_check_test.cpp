// Qualifying a typed destination and classifying an output file, over
// scratch directories mapped as drives: C: and E: mapped, D: an empty
// floppy drive.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "errors/error_codes.h"
#include "panel/destination_prompts.h"
#include "panel/file_entries.h"
#include "panel/paths.h"
#include "platform/dos.h"
#include "platform/host/host_dos.h"
#include "scenario.h"

namespace {

namespace fs = std::filesystem;

// Sets up a small DOS world for each test: real files under a scratch directory, the drive map
// that makes them C: and E:, and the panel's global state (current drive and path, entry table,
// error code). qualify_path and check_output_path work on those globals, so each test starts from
// the same values and changes only what its case needs.
class destination : public testing::Test {
protected:
    void SetUp() override {
        root = scratch.path();
        fs::create_directories(root / "c" / "doc" / "sub");
        fs::create_directories(root / "e");
        std::ofstream(root / "c" / "doc" / "notes.txt") << "notes";
        std::ofstream(root / "c" / "doc" / "locked.txt") << "locked";
        // Without write permission the file counts as read-only, which is what makes LOCKED.TXT an
        // abnormal attribute below.
        chmod((root / "c" / "doc" / "locked.txt").c_str(), 0444);
        std::string map = "C=" + (root / "c").string() + ";E=" + (root / "e").string();
        ASSERT_EQ(chdir((root / "c").c_str()), 0);
        std::string message;
        ASSERT_TRUE(host::dos_start(map.c_str(), message)) << message;
        error_code = no_error;
        std::strcpy(current_drive, "C:");
        std::strcpy(current_path, "\\DOC");
        // The panel of C:\DOC with NOTES.TXT, marked or not.
        drive_entry_count = 0;
        entry_count = 1;
        entry_table[0] = {};
        std::strcpy(entry_table[0].name, "NOTES");
        std::strcpy(entry_table[0].ext, "TXT");
        entry_table[0].attr = dos_attr::archive;
        entry_table[0].size = 5;
        // -1 stands for unmarked; the tests that need marked files store numbers from 1 up.
        entry_table[0].mark = -1;
    }
    // Leaves the scratch tree before the fixture, and the scratch member with it, is destroyed.
    void TearDown() override { (void)chdir(fs::temp_directory_path().c_str()); }
    scratch_directory scratch;
    fs::path root;
};

TEST_F(destination, qualify_path_makes_the_text_absolute) {
    // Each DOS drive has a current directory of its own, and "c:sub" and "C:" are completed from
    // it, so it has to be C:\DOC here.
    ASSERT_FALSE(dos_change_dir("C:\\DOC").carry);
    struct {
        const char* typed;
        const char* qualified;
    } const cases[] = {
        {"c:sub", "C:\\DOC\\SUB"},  // relative to the drive's own directory
        {"C:", "C:\\DOC"},
        {"C:\\DOC\\..", "C:\\DOC\\.."},  // DOS resolves the dots when the path is used
        {"E:\\", "E:\\"},
        {"C:\\NEW\\", "C:\\NEW"},
    };
    // The text is changed in place and may grow, so the buffer has the size of a full path, not of
    // the typed text. A closing backslash goes, except after a root; C:\NEW need not exist.
    for (const auto& c : cases) {
        char text[full_path_size];
        std::strcpy(text, c.typed);
        EXPECT_EQ(qualify_path(text), 1) << c.typed;
        EXPECT_STREQ(text, c.qualified);
        EXPECT_EQ(error_code, no_error);
    }
}

TEST_F(destination, qualify_path_refuses_bad_drives_and_overlong_paths) {
    struct {
        std::string typed;
        int16_t code;
    } const cases[] = {
        {"D:\\", error::drive_not_ready},
        {"Q:\\", error::drive_or_name},
        {"C:\\" + std::string(66, 'A'), error::drive_or_name},  // longer than the panel's path can hold
    };
    for (const auto& c : cases) {
        // Set back for each case, so that a code left by the case before cannot pass for this
        // one's.
        error_code = no_error;
        char text[full_path_size];
        std::strcpy(text, c.typed.c_str());
        EXPECT_EQ(qualify_path(text), -1) << c.typed;
        EXPECT_EQ(error_code, c.code) << c.typed;
    }
}

TEST_F(destination, check_output_path_classifies_the_target) {
    // One int carries both kinds of answer: a class of target or the error code itself. A missing
    // directory and a file used as a directory give the same error.
    struct {
        const char* path;
        int result;
    } const cases[] = {
        {"C:\\", output_path::directory},
        {"C:\\DOC\\SUB", output_path::directory},
        {"C:\\DOC\\NEW.TXT", output_path::new_file},
        {"C:\\NEW.TXT", output_path::new_file},
        {"C:\\DOC\\NOTES.TXT", output_path::plain_file},
        {"C:\\DOC\\LOCKED.TXT", error::abnormal_attribute},
        {"C:\\NOWHERE\\NEW.TXT", error::drive_or_name},
        {"C:\\DOC\\NOTES.TXT\\NEW.TXT", error::drive_or_name},
    };
    for (const auto& c : cases)
        EXPECT_EQ(check_output_path(c.path), c.result) << c.path;
    // Unlike qualify_path, the check only returns its errors and leaves the global code alone,
    // even after the failing cases.
    EXPECT_EQ(error_code, no_error);
}

TEST_F(destination, an_output_file_may_not_be_a_marked_file_of_the_panel) {
    // The mark is set before the entry is copied, so the second entry is marked as well and shares
    // the extension TXT.
    entry_table[0].mark = 1;
    entry_table[1] = entry_table[0];
    std::strcpy(entry_table[1].name, "LONGNAME");
    entry_count = 2;
    EXPECT_EQ(check_output_path("C:\\DOC\\NOTES.TXT"), error::drive_or_name);
    // DOS cuts a long name to 8 and 3: these are the same files.
    EXPECT_EQ(check_output_path("C:\\DOC\\NOTES.TXTX"), error::drive_or_name);
    EXPECT_EQ(check_output_path("C:\\DOC\\LONGNAMEXYZ.TXT"), error::drive_or_name);
    // The name alone is not enough: with another extension it is a different file.
    EXPECT_EQ(check_output_path("C:\\DOC\\NOTES.DOC"), output_path::new_file);
    // The same name in another directory is another file.
    EXPECT_EQ(check_output_path("E:\\NOTES.TXT"), output_path::new_file);
}

TEST_F(destination, marked_files_larger_than_the_free_space_are_a_full_disk) {
    // Enough files of nearly 4 GiB each to pass the drive's true free space.
    struct statvfs fs;
    ASSERT_EQ(statvfs((root / "e").c_str(), &fs), 0);
    // The free blocks are counted in fragments where the system gives their size, else in blocks.
    uint64_t free = uint64_t{fs.f_bavail} * (fs.f_frsize ? fs.f_frsize : fs.f_bsize);
    // The division rounds down, so one file more already passes the free space and the second adds
    // a margin. With 10,000,000,000 bytes free the quotient is 2, so 4 files are marked,
    // 17,179,869,120 bytes in all. Cut to 32 bits that sum would be 4,294,967,232 and would seem
    // to fit.
    uint64_t needed = free / 0xFFFFFFF0u + 2;
    if (needed > uint64_t{entry_table_slots}) GTEST_SKIP() << "more free space than the panel can mark";
    entry_count = static_cast<int>(needed);
    for (int i = 0; i < entry_count; ++i) {
        // Entry 0 is copied onto itself first; that does no harm, as the fields changed below are
        // set anew for each entry.
        entry_table[i] = entry_table[0];
        entry_table[i].name[0] = static_cast<char>('A' + i % 26);
        entry_table[i].mark = static_cast<int16_t>(i + 1);
        entry_table[i].size = 0xFFFFFFF0u;
    }
    EXPECT_EQ(check_output_path("E:\\JOINED.TXT"), error::disk_full) << "the sum is not cut to 32 bits";
}

}  // namespace

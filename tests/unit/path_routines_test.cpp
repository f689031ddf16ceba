// The path and name routines: text handling with double-byte characters,
// and the routines that ask DOS, over scratch directories mapped as drives.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "errors/error_codes.h"
#include "panel/file_entries.h"
#include "panel/paths.h"
#include "platform/dos.h"
#include "platform/host/host_dos.h"
#include "scenario.h"

namespace {

namespace fs = std::filesystem;

// A Shift-JIS character whose second byte is a backslash, and one whose
// second byte is a dot.
const std::string kanji_5c = "\x95\x5C";
const std::string kanji_2e = "\x81\x2E";

// A path buffer for routines that edit their text in place. The filler after the NUL makes a
// routine that forgets to end its result show up as trailing "~" characters. The text given must
// be shorter than full_path_size, as the copy is not bounded.
struct buffer {
    explicit buffer(const std::string& text) {
        std::memset(bytes, 0x7E, sizeof bytes);
        std::memcpy(bytes, text.c_str(), text.size() + 1);
    }
    std::string text() const { return bytes; }
    char bytes[full_path_size];
};

class path_text : public testing::Test {
protected:
    // error_code is a global that keeps its value from one test to the next, and a pending code
    // can change what a routine does, so each test starts from no_error.
    void SetUp() override { error_code = no_error; }
};

TEST_F(path_text, appending_and_stripping_the_backslash) {
    // Appending adds nothing when a backslash is already there, but turns an empty text into the
    // root. Stripping takes the backslash off "D:\" as well and spares only the text that is a
    // single backslash.
    struct {
        const char* text;
        const char* appended;
        const char* stripped;
    } const cases[] = {
        {"D:", "D:\\", "D:"},
        {"\\", "\\", "\\"},
        {"D:\\", "D:\\", "D:"},
        {"", "\\", ""},
        {"\\DIR\\", "\\DIR\\", "\\DIR"},
        {"\\DIR", "\\DIR\\", "\\DIR"},
        {"D:\\A\\B", "D:\\A\\B\\", "D:\\A\\B"},
    };
    for (const auto& c : cases) {
        // Both routines change their argument, so each gets its own copy of the text.
        buffer a(c.text);
        append_backslash(a.bytes);
        EXPECT_EQ(a.text(), c.appended) << c.text;
        buffer s(c.text);
        strip_backslash(s.bytes);
        EXPECT_EQ(s.text(), c.stripped) << c.text;
    }
    EXPECT_EQ(error_code, no_error);
}

TEST_F(path_text, a_double_byte_character_with_second_byte_5ch_is_not_a_backslash) {
    // The last byte of dir is 5Ch, but it belongs to the character begun by 95h. A test of the
    // last byte alone would take dir as already ended, and stripping would leave half a character.
    std::string dir = "D:\\" + kanji_5c;
    EXPECT_EQ(ends_with_backslash(dir.c_str()), 0);
    EXPECT_EQ(ends_with_backslash((dir + "\\").c_str()), 1);
    buffer a(dir);
    append_backslash(a.bytes);
    EXPECT_EQ(a.text(), dir + "\\");
    buffer s(dir);
    strip_backslash(s.bytes);
    EXPECT_EQ(s.text(), dir);

    char out[component_size];
    // The result is the index of the last real backslash. dir is 3 + 2 = 5 bytes long, so the
    // backslash added after it is at index 5; the 5Ch inside the last name is passed over.
    EXPECT_EQ(last_component((dir + "\\A" + kanji_5c + "B").c_str(), out), static_cast<int>(dir.size()));
    EXPECT_EQ(std::string(out), "A" + kanji_5c + "B");
    EXPECT_EQ(last_component(("D:\\X\\" + kanji_5c).c_str(), out), 4);
    EXPECT_EQ(std::string(out), kanji_5c);

    // Both characters end in 5Ch, yet the only backslash is the one at index 2, so the cut leaves
    // just the drive.
    buffer c("D:\\" + kanji_5c + kanji_5c);
    cut_last_component(c.bytes);
    EXPECT_EQ(c.text(), "D:");
}

TEST_F(path_text, the_search_text_of_a_directory) {
    struct {
        std::string dir;
        std::string search;
    } const cases[] = {
        {"D:\\", "D:\\*.*"},
        {"D:\\DIR", "D:\\DIR\\*.*"},
        {"D:\\" + kanji_5c, "D:\\" + kanji_5c + "\\*.*"},
    };
    for (const auto& c : cases) {
        buffer b(c.dir);
        EXPECT_TRUE(append_search_text(b.bytes));
        EXPECT_EQ(b.text(), c.search);
    }
    EXPECT_EQ(error_code, no_error);

    // "\*.*" that does not fit leaves the path whole: a cut one would search
    // somewhere else.
    const std::string full = "D:\\" + std::string(full_path_size - 6, 'A');
    buffer b(full);
    EXPECT_FALSE(append_search_text(b.bytes));
    EXPECT_EQ(b.text(), full);
    EXPECT_EQ(error_code, error::drive_or_name);
}

TEST_F(path_text, last_component_and_cutting_it) {
    char out[component_size];
    // The filler shows whether the NUL is written, which matters most for the empty component of
    // "D:\".
    std::memset(out, 0x7E, sizeof out);
    EXPECT_EQ(last_component("D:\\DIR\\FILE.TXT", out), 6);
    EXPECT_STREQ(out, "FILE.TXT");
    // Without a backslash the whole text is the component and the index is -1.
    EXPECT_EQ(last_component("README.DOC", out), -1);
    EXPECT_STREQ(out, "README.DOC");
    EXPECT_EQ(last_component("D:\\", out), 2);
    EXPECT_STREQ(out, "");

    // Never more than 12 characters and the NUL, and no half character.
    char guarded[component_size + 4];
    std::memset(guarded, 0x7E, sizeof guarded);
    EXPECT_EQ(last_component("\\ABCDEFGHIJKLMNOPQRSTUVWXYZ", guarded), 0);
    EXPECT_STREQ(guarded, "ABCDEFGHIJKL");
    EXPECT_EQ(guarded[component_size], 0x7E);
    // Eleven letters leave one byte of the twelve, too little for the two-byte character, so it is
    // dropped whole.
    EXPECT_EQ(last_component(("\\ABCDEFGHIJK" + kanji_5c).c_str(), guarded), 0);
    EXPECT_STREQ(guarded, "ABCDEFGHIJK");

    struct {
        const char* path;
        // The backslash goes together with the component. A text without one is left alone, and a
        // lone backslash becomes empty.
        const char* cut;
    } const cuts[] = {{"D:\\DIR", "D:"}, {"D:\\A\\B", "D:\\A"}, {"NAME", "NAME"}, {"\\", ""}};
    for (const auto& c : cuts) {
        buffer b(c.path);
        cut_last_component(b.bytes);
        EXPECT_EQ(b.text(), c.cut) << c.path;
    }
}

TEST_F(path_text, split_name_ext_cuts_at_the_first_real_dot) {
    // The name is cut in place to 8 bytes and the extension to 3, and the extension starts after
    // the first dot, so "A.B.C" gives "B.C". In ".." the first dot is at index 0, which leaves an
    // empty name and "." as the extension. Six letters and a double-byte character fill the 8
    // bytes exactly and are kept; with seven letters the character would end at 9 and is dropped.
    struct {
        std::string text, name, ext;
    } const cases[] = {
        {"README.DOC", "README", "DOC"},
        {"NOEXT", "NOEXT", ""},
        {"A.B.C", "A", "B.C"},
        {"LONGNAMEXYZ.TEXT", "LONGNAME", "TEX"},
        {"AB" + kanji_2e + ".TXT", "AB" + kanji_2e, "TXT"},
        {"..", "", "."},
        // The cut at 8 never keeps half of a double-byte character.
        {"ABCDEFG" + kanji_5c + ".TXT", "ABCDEFG", "TXT"},
        {"ABCDEF" + kanji_5c + "X", "ABCDEF" + kanji_5c, ""},
    };
    for (const auto& c : cases) {
        buffer name(c.text);
        // A non-empty start value shows that the extension is cleared when the text has none.
        char ext[4] = "xxx";
        split_name_ext(name.bytes, ext);
        EXPECT_EQ(name.text(), c.name) << c.text;
        EXPECT_EQ(std::string(ext), c.ext) << c.text;
    }
}

TEST_F(path_text, entry_names_join_name_dot_and_extension) {
    // The routines take an index into the global entry_table. The test overwrites entries 7 and 8,
    // clearing each first so that no old field remains.
    file_entry& file = entry_table[7];
    file = {};
    std::memcpy(file.name, "REPORT", 7);
    std::memcpy(file.ext, "TXT", 4);
    file_entry& parent = entry_table[8];
    parent = {};
    std::memcpy(parent.name, "..", 3);

    buffer dest("C:\\DOCS\\");
    append_entry_name(dest.bytes, 7);
    EXPECT_EQ(dest.text(), "C:\\DOCS\\REPORT.TXT");
    // Copying replaces the path already in dest, where appending extended it. The entry has no
    // extension, so no dot is added after the name.
    copy_entry_name(dest.bytes, 8);
    EXPECT_EQ(dest.text(), "..");

    // A name that does not fit leaves the buffer as it was: a cut path
    // would name another file.
    char small[10] = "C:\\DOCS\\";
    append_entry_name(small, 7, sizeof small);
    EXPECT_STREQ(small, "C:\\DOCS\\");
    EXPECT_EQ(error_code, error::drive_or_name);
}

TEST_F(path_text, the_same_source_and_destination_is_a_name_error) {
    EXPECT_EQ(same_path_error("C:\\DOC", "C:\\WORK"), 0);
    EXPECT_EQ(error_code, no_error);
    EXPECT_EQ(same_path_error("C:\\DOC", "C:\\DOC"), 1);
    EXPECT_EQ(error_code, error::drive_or_name);
}

TEST_F(path_text, the_panel_directory_text) {
    std::strcpy(current_drive, "E:");
    std::strcpy(current_path, "\\SRC\\LIB");
    char dest[full_path_size];
    current_dir_text(dest);
    EXPECT_STREQ(dest, "E:\\SRC\\LIB");
}

// The routines that ask DOS, over drives of a scratch directory: C: and E:
// mapped, D: below the highest mapped letter and so an empty floppy drive.
class path_dos : public testing::Test {
protected:
    // The directories have to exist before dos_start maps them. Their host names are lower-case,
    // while the tests reach them by upper-case DOS names. A failed ASSERT here keeps the test body
    // from running.
    void SetUp() override {
        root = scratch.path();
        fs::create_directories(root / "c" / "doc");
        fs::create_directories(root / "c" / "work");
        fs::create_directories(root / "e");
        std::ofstream(root / "c" / "doc" / "notes.txt") << "notes";
        std::string map = "C=" + (root / "c").string() + ";E=" + (root / "e").string();
        ASSERT_EQ(chdir((root / "c").c_str()), 0);
        std::string message;
        ASSERT_TRUE(host::dos_start(map.c_str(), message)) << message;
        error_code = no_error;
    }
    // SetUp moved the process into the scratch tree; this leaves it again before the scratch
    // member is destroyed.
    void TearDown() override { (void)chdir(fs::temp_directory_path().c_str()); }
    scratch_directory scratch;
    fs::path root;
};

TEST_F(path_dos, resolve_path_absolute_and_relative) {
    // These texts are writable arrays, not literals, because resolve_path changes the caller's
    // text.
    char absolute[] = "c:\\work\\";
    EXPECT_EQ(resolve_path(absolute), 1);
    EXPECT_STREQ(absolute, "C:\\WORK\\") << "the caller's text is upper-cased";
    EXPECT_STREQ(resolved_drive, "C:");
    EXPECT_STREQ(resolved_path, "\\WORK");

    ASSERT_FALSE(dos_change_dir("C:\\DOC").carry);
    // Without a backslash after the colon the path starts at the drive's current directory, here
    // \DOC. The scratch tree has no \DOC\WORK, so resolving does not require the path to exist.
    char relative[] = "C:WORK";
    EXPECT_EQ(resolve_path(relative), 1);
    EXPECT_STREQ(resolved_path, "\\DOC\\WORK");
    char drive_only[] = "C:";
    EXPECT_EQ(resolve_path(drive_only), 1);
    EXPECT_STREQ(resolved_path, "\\DOC");
    char root_text[] = "E:\\";
    EXPECT_EQ(resolve_path(root_text), 1);
    EXPECT_STREQ(resolved_drive, "E:");
    EXPECT_STREQ(resolved_path, "\\");
    EXPECT_EQ(error_code, no_error);

    // Resolving fills only the resolved pair; this call makes the last result, E: and its root,
    // the panel's directory.
    commit_resolved();
    EXPECT_STREQ(current_drive, "E:");
    EXPECT_STREQ(current_path, "\\");
}

TEST_F(path_dos, resolve_path_failures_set_error_code) {
    char no_colon[] = "CWORK";
    EXPECT_EQ(resolve_path(no_colon), -1);
    EXPECT_EQ(error_code, error::drive_or_name);

    // A drive that is not ready reports its critical code.
    error_code = no_error;
    char not_ready[] = "D:\\";
    EXPECT_EQ(resolve_path(not_ready), -1);
    EXPECT_EQ(error_code, error::drive_not_ready);
    EXPECT_EQ(take_critical_code(), 0xFF) << "nothing is left pending";

    // A drive DOS does not have at all.
    error_code = no_error;
    char unknown[] = "Q:\\";
    EXPECT_EQ(resolve_path(unknown), -1);
    EXPECT_EQ(error_code, error::drive_or_name);

    // Too long for the panel's path: refused, nothing overrun.
    error_code = no_error;
    std::string longest = "C:\\" + std::string(70, 'A');
    EXPECT_EQ(resolve_path(longest.data()), -1);
    EXPECT_EQ(error_code, error::drive_or_name);
}

TEST_F(path_dos, a_pending_error_makes_resolve_path_fail_without_asking_dos) {
    // A marker text: if it is still there at the end, none of the failing calls has written a
    // result.
    std::strcpy(resolved_path, "\\UNTOUCHED");
    error_code = error::user_break;
    char good[] = "C:\\WORK";
    EXPECT_EQ(resolve_path(good), -1);
    EXPECT_EQ(error_code, error::user_break);
    // Not even a drive that is not ready is asked: its code would show.
    char not_ready[] = "D:\\";
    EXPECT_EQ(resolve_path(not_ready), -1);
    EXPECT_EQ(error_code, error::user_break);
    EXPECT_STREQ(resolved_path, "\\UNTOUCHED");
    // Only a text without the colon replaces the pending code.
    char no_colon[] = "WORK";
    EXPECT_EQ(resolve_path(no_colon), -1);
    EXPECT_EQ(error_code, error::drive_or_name);
}

TEST_F(path_dos, drive_ready_tells_ready_not_ready_and_unknown_drives) {
    // This local buffer hides the fixture's scratch directory within the test.
    uint8_t scratch[43];
    EXPECT_EQ(drive_ready('C', scratch), no_error);
    EXPECT_EQ(drive_ready('E', scratch), no_error) << "an empty disk is ready";
    EXPECT_EQ(drive_ready('D', scratch), error::drive_not_ready);
    // drive_ready hands the critical code back as its result and leaves none pending, so a later
    // call does not pick it up.
    EXPECT_EQ(take_critical_code(), 0xFF);
    EXPECT_EQ(drive_ready('Q', scratch), error::drive_or_name);
}

TEST_F(path_dos, path_kind_and_parent_is_directory) {
    EXPECT_EQ(path_kind("Q:\\", ""), path_is::directory) << "a root needs no DOS";
    EXPECT_EQ(path_kind("C:\\", "DOC"), path_is::directory);
    EXPECT_EQ(path_kind("C:\\DOC", "NOTES.TXT"), path_is::file);
    // The backslash between directory and name is added only when it is missing, so both forms
    // find the file.
    EXPECT_EQ(path_kind("C:\\DOC\\", "NOTES.TXT"), path_is::file);
    EXPECT_EQ(path_kind("C:\\DOC", "MISSING.TXT"), path_is::nothing);
    EXPECT_EQ(path_kind("C:\\DOC\\NOTES.TXT", ""), path_is::file);

    EXPECT_EQ(parent_is_directory("C:\\DOC\\NEW.TXT"), 1);
    EXPECT_EQ(parent_is_directory("C:\\NEW.TXT"), 1) << "a bare root";
    EXPECT_EQ(parent_is_directory("C:\\MISSING\\NEW.TXT"), 0);
    // NOTES.TXT exists but is a file: a parent that is merely present is not enough.
    EXPECT_EQ(parent_is_directory("C:\\DOC\\NOTES.TXT\\NEW.TXT"), 0);
}

TEST_F(path_dos, reread_current_dir_takes_dos_current_directory) {
    ASSERT_FALSE(dos_change_dir("C:\\WORK").carry);
    reread_current_dir();
    EXPECT_STREQ(current_drive, "C:");
    EXPECT_STREQ(current_path, "\\WORK");
    // DOS keeps a current directory for each drive, so switching to E: gives its root and not
    // \WORK.
    set_drive("E:");
    reread_current_dir();
    EXPECT_STREQ(current_drive, "E:");
    EXPECT_STREQ(current_path, "\\");
}

TEST_F(path_dos, change_dir_fails_only_for_a_missing_path) {
    EXPECT_EQ(change_dir("C:\\DOC"), 1);
    EXPECT_EQ(change_dir("C:\\NOWHERE"), -1);
}

}  // namespace

// The create of a file under a long name (716Ch with DX = 12h): a new file
// gets the host name typed, an existing one is cut whatever name it is
// typed by, and the checks every create meets still hold.
#include <gtest/gtest.h>

#include "dos_fixture.h"

namespace {

using namespace dos_test;

struct created {
    dos_result result;
    uint16_t action;
};

// Creates path with attr, writes text into it and closes it.
created create_and_write(const std::string& path, const std::string& text, uint16_t attr = 0) {
    uint16_t action = 0;
    dos_result r = dos_long_create(path.c_str(), attr, action);
    if (!r.carry) {
        (void)dos_write(r.ax, text.data(), static_cast<uint16_t>(text.size()));
        (void)dos_close(r.ax);
    }
    return {r, action};
}

using long_create = sandbox;

TEST_F(long_create, makes_a_new_file_under_the_name_typed_and_cuts_one_that_is_there) {
    fs::path c = dir("c");
    fs::create_directories(c / "Old Photos");
    start("C=c");
    created made = create_and_write("c:\\old photos\\Summer at the Lake.jpg", "first");
    ASSERT_FALSE(made.result.carry);
    EXPECT_EQ(made.action, long_create_action::created);
    EXPECT_EQ(read_host_file(c / "Old Photos" / "Summer at the Lake.jpg"), "first");
    EXPECT_EQ(names_of(find_all("C:\\OLDPHO~1\\*.*", 0)), std::vector<std::string>{"SUMMER~1.JPG"});
    // Typed again in another case, or by its alias: the same file, cut.
    for (const char* again : {"C:\\Old Photos\\SUMMER AT THE LAKE.JPG", "C:\\OLDPHO~1\\SUMMER~1.JPG"}) {
        created cut = create_and_write(again, "second");
        ASSERT_FALSE(cut.result.carry) << again;
        EXPECT_EQ(cut.action, long_create_action::replaced) << again;
        EXPECT_EQ(read_host_file(c / "Old Photos" / "Summer at the Lake.jpg"), "second") << again;
    }
    EXPECT_EQ(names_of(find_all("C:\\OLDPHO~1\\*.*", 0)).size(), 1u);
    // An 8.3 name is made as 3Ch makes it; attributes as 3Ch sets them.
    ASSERT_FALSE(create_and_write("C:\\NOTES.TXT", "n", dos_attr::read_only).result.carry);
    EXPECT_EQ(read_host_file(c / "notes.txt"), "n");
    EXPECT_EQ(dos_get_attributes("C:\\NOTES.TXT").ax, dos_attr::read_only | dos_attr::archive);
}

TEST_F(long_create, refuses_what_any_create_refuses) {
    fs::path c = dir("c");
    fs::path r = dir("r");
    fs::create_directories(c / "Old Photos");
    write_host_file(c / "A Letter.txt", "kept");
    start("C=c;R=r,readonly");
    struct refusal {
        const char* path;
        uint16_t attr;
        uint16_t error;
    };
    for (const refusal& x : {refusal{"C:\\old photos", 0, dos_error::access_denied},
                             refusal{"C:\\No Such Dir\\A Letter.txt", 0, dos_error::path_not_found},
                             refusal{"C:\\a*b.txt", 0, dos_error::path_not_found},
                             refusal{"C:\\A New Label", dos_attr::volume_label, dos_error::access_denied}}) {
        created x_made = create_and_write(x.path, "x", x.attr);
        EXPECT_TRUE(x_made.result.carry) << x.path;
        EXPECT_EQ(x_made.result.ax, x.error) << x.path;
    }
    EXPECT_FALSE(fs::exists(c / "A New Label"));
    // A file held open is not cut under another of its names.
    dos_result held = dos_open("C:\\ALETTE~1.TXT", 0);
    ASSERT_FALSE(held.carry);
    created over = create_and_write("C:\\a letter.txt", "lost");
    EXPECT_TRUE(over.result.carry);
    EXPECT_EQ(over.result.ax, dos_error::access_denied);
    (void)dos_close(held.ax);
    EXPECT_EQ(read_host_file(c / "A Letter.txt"), "kept");
    // A read-only drive is a write-protected disk.
    critical_guard guard(answer_fail);
    EXPECT_TRUE(create_and_write("R:\\A Letter.txt", "x").result.carry);
    ASSERT_EQ(critical_calls.size(), 1u);
    EXPECT_EQ(critical_calls[0].di, critical_code::write_protected);
    EXPECT_FALSE(fs::exists(r / "A Letter.txt"));
}

}  // namespace

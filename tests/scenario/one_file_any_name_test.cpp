// No command writes a file onto itself under another name: a join onto a
// link to one of its sources, onto a hard link of one, or onto a source
// reached through a second drive letter is refused with the join's message
// for a refused write, and so is a copy across two letters of one
// directory; the file is unchanged.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "copy_scenario.h"
#include "panel/marks.h"

namespace {

using namespace copy_scenario;

// The panel in C:\ with ONE.TXT and TWO.TXT; D: is the same directory.
machine::options two_files_twice(const scratch_directory& scratch) {
    scratch.write("c/one.txt", std::string(100000, '1'));
    scratch.write("c/two.txt", std::string(50000, '2'));
    machine::options o = drive_c(scratch);
    o.drives += ";D=" + scratch.at("c");
    return o;
}

void join_onto(uint16_t key, const std::string& target) {
    press_and_wait(key);
    type_slowly(target);
    press_and_wait(enter);
    press_and_wait(enter);
    if (screen_shows("[Add files to]")) press_and_wait(enter);
}

TEST(one_file_any_name, a_join_onto_another_name_of_a_source_is_refused_and_changes_nothing) {
    struct target_case {
        const char* what;
        const char* target;
        void (*make)(const scratch_directory&);
    };
    const target_case cases[] = {
        {"a link to the source", "LINK.TXT",
         [](const scratch_directory& s) { fs::create_symlink("one.txt", s.at("c/link.txt")); }},
        {"a hard link of the source", "HARD.TXT",
         [](const scratch_directory& s) { fs::create_hard_link(s.at("c/one.txt"), s.at("c/hard.txt")); }},
        {"the source through another drive letter", "D:\\ONE.TXT", [](const scratch_directory&) {}},
    };
    for (const target_case& c : cases) {
        for (uint16_t key : {key::f1, key::f2}) {
            run_scenario([&c, key](const scratch_directory& scratch) {
                machine::options o = two_files_twice(scratch);
                c.make(scratch);
                ASSERT_TRUE(start_torv(o));
                mark("ONE.TXT");
                mark("TWO.TXT");
                join_onto(key, c.target);
                EXPECT_TRUE(error_shown_then_closed("Write Error")) << c.what << screen_dump();
                EXPECT_EQ(fs::file_size(scratch.at("c/one.txt")), 100000u) << c.what;
                EXPECT_EQ(fs::file_size(scratch.at("c/two.txt")), 50000u) << c.what;
            });
        }
    }
}

TEST(one_file_any_name, a_copy_onto_a_hard_link_of_its_source_is_refused) {
    run_scenario([](const scratch_directory& scratch) {
        scratch.write("c/src/one.txt", "the source");
        scratch.make("c/dst");
        fs::create_hard_link(scratch.at("c/src/one.txt"), scratch.at("c/dst/one.txt"));
        ASSERT_TRUE(start_torv(drive_c(scratch, "src")));
        mark("ONE.TXT");
        copy_to("C:\\DST");
        ASSERT_TRUE(screen_shows("File with Same Name Exists")) << screen_dump();
        press_and_wait(down);
        press_and_wait(down);
        press_and_wait(enter);  // "Overwrite Copy"
        EXPECT_TRUE(error_shown_then_closed("Write Error")) << screen_dump();
        EXPECT_EQ(read_file(scratch.at("c/src/one.txt")), "the source");
    });
}

}  // namespace

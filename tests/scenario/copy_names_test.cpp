// The copy command keeps Linux names: a long-named file copied to another
// drive and into another directory, verified, keeps its host name, its
// bytes and its alias; where the target already holds that long name, the
// copy is made under its 8.3 name and nothing is lost.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "copy_scenario.h"
#include "panel/file_entries.h"
#include "platform/dos.h"
#include "settings/settings_block.h"

namespace {

using namespace copy_scenario;

std::set<std::string> host_names_in(const std::string& directory) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory))
        names.insert(entry.path().filename().string());
    return names;
}

// The names DOS lists in a directory.
std::set<std::string> dos_names_in(const std::string& pattern) {
    std::set<std::string> names;
    dos_find_record found;
    void* kept = dos_get_dta();
    dos_set_dta(&found);
    for (dos_result r = dos_find_first(pattern.c_str(), 0); !r.carry; r = dos_find_next())
        names.insert(found.name);
    dos_set_dta(kept);
    return names;
}

// C:\SRC holds two long-named reports (QUARTE~1.PDF and QUARTE~2.PDF); the
// panel starts there with D: mapped too.
machine::options two_reports(const scratch_directory& scratch) {
    scratch.write("c/src/Quarterly Report 2025.pdf", "last year");
    scratch.write("c/src/Quarterly Report 2026.pdf", "this year");
    machine::options o = drive_c(scratch, "src");
    o.drives += ";D=" + scratch.make("d");
    return o;
}

TEST(copy_names, a_verified_copy_into_another_directory_keeps_its_host_name_and_alias) {
    run_scenario([](const scratch_directory& scratch) {
        machine::options o = two_reports(scratch);
        scratch.make("d/into");
        ASSERT_TRUE(start_torv(o));
        settings_block.opt_verify_copy = 1;
        mark("QUARTE~2.PDF");
        copy_to("D:\\INTO");
        EXPECT_EQ(host_names_in(scratch.at("d/into")), std::set<std::string>{"Quarterly Report 2026.pdf"});
        EXPECT_EQ(read_file(scratch.at("d/into/Quarterly Report 2026.pdf")), "this year");
        EXPECT_EQ(dos_names_in("D:\\INTO\\*.*"), std::set<std::string>{"QUARTE~2.PDF"}) << "the same alias";
        EXPECT_FALSE(screen_shows("Verify")) << screen_dump();
    });
}

TEST(copy_names, a_long_name_already_in_the_target_makes_the_copy_take_its_short_name) {
    run_scenario([](const scratch_directory& scratch) {
        machine::options o = two_reports(scratch);
        scratch.write("d/Quarterly Report 2026.pdf", "another file");
        ASSERT_TRUE(start_torv(o));
        ASSERT_EQ(dos_names_in("D:\\*.*"), std::set<std::string>{"QUARTE~1.PDF"});
        mark("QUARTE~2.PDF");
        copy_to("D:\\");
        EXPECT_EQ(read_file(scratch.at("d/Quarterly Report 2026.pdf")), "another file");
        EXPECT_EQ(read_file(scratch.at("d/quarte~2.pdf")), "this year");
        EXPECT_EQ(dos_names_in("D:\\*.*"), (std::set<std::string>{"QUARTE~1.PDF", "QUARTE~2.PDF"}));
    });
}

// C:\SRC with Makefile, README.md and build.sh (755), and a directory Src
// holding Main.c and a directory Lib (750); D: to copy onto, its flags as
// given.
machine::options a_project(const scratch_directory& scratch, const std::string& d_flags = "") {
    scratch.write("c/src/Makefile", "all:");
    scratch.write("c/src/README.md", "# read me");
    fs::permissions(scratch.write("c/src/build.sh", "#!/bin/sh"), fs::perms(0755));
    scratch.write("c/src/Src/Main.c", "int main;");
    scratch.write("c/src/Src/Lib/Util.c", "int util;");
    fs::permissions(scratch.at("c/src/Src/Lib"), fs::perms(0750));
    machine::options o = drive_c(scratch, "src");
    o.drives += ";D=" + scratch.make("d") + d_flags;
    return o;
}

fs::perms mode_of(const std::string& path) {
    return fs::status(path).permissions() & fs::perms::all;
}

TEST(copy_names, copies_and_tree_copies_keep_host_names_case_and_modes) {
    for (bool upper : {false, true}) {
        run_scenario([upper](const scratch_directory& scratch) {
            ASSERT_TRUE(start_torv(a_project(scratch, upper ? ",upper" : "")));
            bar_onto("SRC");
            copy_to("D:\\TREE");
            mark("MAKEFILE");
            mark("README.MD");
            mark("BUILD.SH");
            copy_to("D:\\");
            // The tree's own directory was named at the prompt.
            std::string tree = upper ? "TREE" : "tree";
            EXPECT_EQ(host_names_in(scratch.at("d")),
                      (std::set<std::string>{"Makefile", "README.md", "build.sh", tree}))
                << upper << screen_dump();
            EXPECT_EQ(mode_of(scratch.at("d/build.sh")), fs::perms(0755)) << upper;
            EXPECT_EQ(mode_of(scratch.at("d/Makefile")), mode_of(scratch.at("c/src/Makefile"))) << upper;
            EXPECT_EQ(host_names_in(scratch.at("d/" + tree)), (std::set<std::string>{"Lib", "Main.c"}))
                << upper;
            EXPECT_EQ(mode_of(scratch.at("d/" + tree + "/Lib")), fs::perms(0750)) << upper;
            EXPECT_EQ(read_file(scratch.at("d/" + tree + "/Lib/Util.c")), "int util;") << upper;
        });
    }
}

TEST(copy_names, a_name_typed_at_the_prompt_follows_the_drives_case_rule) {
    for (const char* flags : {"", ",upper"}) {
        run_scenario([flags](const scratch_directory& scratch) {
            ASSERT_TRUE(start_torv(a_project(scratch, flags)));
            bar_onto("BUILD.SH");
            copy_to("D:\\RUN.SH");
            press_and_wait(enter);
            std::string made = std::string(flags).empty() ? "run.sh" : "RUN.SH";
            EXPECT_EQ(host_names_in(scratch.at("d")), std::set<std::string>{made}) << flags << screen_dump();
        });
    }
}

}  // namespace

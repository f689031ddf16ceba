// F1 and F2 as the user meets them: marking order, the target's stamp, the
// refusals before anything is written, Esc between sources, and the offer
// to delete the sources afterwards.
#include <gtest/gtest.h>
#include <utime.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "panel/file_entries.h"
#include "panel/marks.h"
#include "panel_scenario.h"
#include "platform/dos.h"
#include "screen/keyboard.h"
#include "settings/settings_block.h"

namespace {

namespace fs = std::filesystem;
using namespace panel_scenario;

// utime takes whole seconds, access time first; both are set to when. A failed ASSERT in here is
// recorded as fatal but returns from this helper alone, so the calling scenario would run on with
// the wrong stamp.
void set_mtime(const std::string& path, time_t when) {
    struct utimbuf times = {when, when};
    ASSERT_EQ(utime(path.c_str(), &times), 0);
}

// ONE, TWO and THREE.TXT, each ending in an end-of-file mark.
machine::options three_texts(const scratch_directory& scratch) {
    // The mark is the single byte 0x1A at the very end, so one.txt holds 4 bytes. The tests rely
    // on it: F1 has to drop the marks between the sources, while F2 has to keep them.
    scratch.write("c/one.txt", "one\x1A");
    scratch.write("c/two.txt", "two\x1A");
    scratch.write("c/three.txt", "three\x1A");
    return drive_c(scratch);
}

// F1 or F2, the target typed, the confirmation answered with Enter.
void catenate_to(uint16_t key, const std::string& target) {
    // The first Enter ends the name prompt, the second answers the confirmation. The helper
    // returns at whatever comes next (the question about an existing target, an error or the offer
    // to delete), and the caller has to check and answer that.
    press_and_wait(key);
    machine::type_text(target);
    press_and_wait(key::enter);
    press_and_wait(key::enter);
}

// The marks go THREE, ONE, TWO, which is neither the order of the names nor the order in which the
// files were written, so the joined content shows which order was used. F1 must give 5 + 3 + 3
// letters and one end mark, 12 bytes; F2 the sources unchanged, 6 + 4 + 4 = 14 bytes.
TEST(catenate_command, sources_join_in_marking_order_as_text_and_as_binary) {
    // The loop variable does not hide the scope in key::f1: in front of "::" the language looks up
    // only namespaces, types and templates, so both uses of key stay valid.
    for (uint16_t key : {key::f1, key::f2}) {
        run_scenario([key](const scratch_directory& scratch) {
            ASSERT_TRUE(start_torv(three_texts(scratch)));
            mark_entry("THREE.TXT");
            mark_entry("ONE.TXT");
            mark_entry("TWO.TXT");
            press_and_wait(key);
            EXPECT_TRUE(screen_shows(key == key::f1 ? "[Catenate Files] Input File Name >"
                                                    : "[Catenate Binary Files] Input File Name >"));
            machine::type_text("ALL.TXT");
            press_and_wait(key::enter);
            // The confirmation says "[Catenate Files]" for F2 as well; only the name prompt tells
            // the two commands apart. The bare name typed above appears here completed with drive
            // and root.
            EXPECT_TRUE(screen_shows("[Catenate Files] to C:\\ALL.TXT  OK (y/n) ? Y"));
            press_and_wait(key::enter);
            EXPECT_TRUE(screen_shows("[Delete] Marked Files   OK (y/n) ? N"));
            press_and_wait(key::enter);
            EXPECT_EQ(host_file(scratch.at("c/all.txt")), key == key::f1 ? "threeonetwo\x1A"
                                                                         : "three\x1A"
                                                                           "one\x1A"
                                                                           "two\x1A");
            EXPECT_TRUE(fs::exists(scratch.at("c/one.txt"))) << "Enter keeps the sources by default";
            EXPECT_NE(index_of("ALL.TXT"), -1) << "the list is read again";
            EXPECT_EQ(marked_count, 0);
        });
    }
}

TEST(catenate_command, adding_to_an_existing_file_asks_first) {
    for (uint16_t key : {key::f1, key::f2}) {
        run_scenario([key](const scratch_directory& scratch) {
            machine::options o = three_texts(scratch);
            scratch.write("c/log.txt", "log\x1A");
            ASSERT_TRUE(start_torv(o));
            mark_entry("ONE.TXT");
            catenate_to(key, "LOG.TXT");
            EXPECT_TRUE(screen_shows("[Add files to]  C:\\LOG.TXT  OK (y/n) ? Y"));
            press_and_wait(key::enter);
            press_and_wait(key::enter);  // keep the sources
            // As text, the end mark of the existing target goes too, or the added lines would lie
            // behind it: "log" and "one" close up and a single mark follows, 7 bytes. As binary
            // both marks stay, 8 bytes.
            EXPECT_EQ(host_file(scratch.at("c/log.txt")), key == key::f1 ? "logone\x1A"
                                                                         : "log\x1A"
                                                                           "one\x1A");
        });
    }
    // No at the question: nothing written.
    run_scenario([](const scratch_directory& scratch) {
        machine::options o = three_texts(scratch);
        scratch.write("c/log.txt", "log\x1A");
        ASSERT_TRUE(start_torv(o));
        mark_entry("ONE.TXT");
        catenate_to(key::f1, "LOG.TXT");
        press_and_wait('n');
        EXPECT_TRUE(screen_shows("User Break"));
        // F1 is the telling key for this check. Adding as text has to drop the target's end mark,
        // so finding the mark still in place shows that not even this was done before the answer.
        EXPECT_EQ(host_file(scratch.at("c/log.txt")), "log\x1A");
    });
}

// Two runs over the same sources: with the target at 1400000000 the newest source, TWO.TXT at
// 1600000000, must win; with the target at 1700000000 its own stamp must survive the writing.
TEST(catenate_command, the_target_takes_the_newest_stamp_of_sources_and_target) {
    for (bool target_newest : {false, true}) {
        run_scenario([target_newest](const scratch_directory& scratch) {
            machine::options o = three_texts(scratch);
            scratch.write("c/log.txt", "log");
            set_mtime(scratch.at("c/one.txt"), 1500000000);
            set_mtime(scratch.at("c/two.txt"), 1600000000);  // the newest source
            set_mtime(scratch.at("c/log.txt"), target_newest ? 1700000000 : 1400000000);
            ASSERT_TRUE(start_torv(o));
            // The newest source is marked first, so it is not the last one appended. A target that
            // simply took the stamp of the last source would show 1500000000 and fail.
            mark_entry("TWO.TXT");
            mark_entry("ONE.TXT");
            catenate_to(key::f2, "LOG.TXT");
            press_and_wait(key::enter);  // add to it
            press_and_wait(key::enter);  // keep the sources
            // DOS stamps are even seconds, and these are.
            EXPECT_EQ(fs::last_write_time(scratch.at("c/log.txt")),
                      fs::last_write_time(scratch.at(target_newest ? "c/log.txt" : "c/two.txt")));
            // With the target newest, the comparison above sets log.txt against itself, so a fixed
            // time is needed to show that the stamp was kept.
            if (target_newest) {
                // The file clock may count from another epoch than the system clock, so the time
                // has to go through from_sys before the two can be compared.
                EXPECT_EQ(
                    fs::last_write_time(scratch.at("c/log.txt")),
                    fs::file_time_type::clock::from_sys(std::chrono::system_clock::from_time_t(1700000000)));
            }
        });
    }
}

// One target that must be turned down: target is what gets typed and message what the screen must
// then show, while what serves only to label a failed check.
struct refusal_case {
    const char* what;
    const char* target;
    const char* message;
};

TEST(catenate_command, refusals_write_nothing) {
    run_scenario([](const scratch_directory& scratch) {
        ASSERT_TRUE(start_torv(three_texts(scratch)));
        // With no file marked the command must stop before its first prompt, so the message is
        // looked for and the prompt must be absent.
        press_and_wait(key::f1);
        EXPECT_TRUE(screen_shows("First Mark File"));
        EXPECT_FALSE(screen_shows("Input File Name"));
    });
    const refusal_case cases[] = {
        {"a marked file", "ONE.TXT", "Drive or Name Error"},
        {"the panel's own directory", "", "Drive or Name Error"},
        {"a read-only target", "LOCKED.TXT", "Abnormal Attribute"},
        {"a directory part that is a file", "TWO.TXT\\X.TXT", "Drive or Name Error"},
    };
    for (const refusal_case& k : cases) {
        run_scenario([&k](const scratch_directory& scratch) {
            machine::options o = three_texts(scratch);
            std::string locked = scratch.write("c/locked.txt", "locked");
            // With perm_options::remove only the three write bits go and the read bits stay, so
            // the test can still read the file back below. The refusal expected for it names the
            // attribute, not a failed write.
            fs::permissions(locked, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                            fs::perm_options::remove);
            ASSERT_TRUE(start_torv(o));
            mark_entry("ONE.TXT");
            catenate_to(key::f1, k.target);
            EXPECT_TRUE(screen_shows(k.message)) << k.what;
            press_and_wait(key::enter);
            EXPECT_EQ(host_file(scratch.at("c/one.txt")), "one\x1A") << k.what;
            EXPECT_EQ(host_file(locked), "locked") << k.what;
        });
    }
}

// A marked file named through "." or ".." is still that file: joined onto
// itself it would read what it writes until the disk is full.
TEST(catenate_command, a_marked_file_is_refused_however_it_is_spelt) {
    // The panel stands in C:\D, and each spelling leads back to C:\D\BIG.TXT: through the
    // directory itself, down into SUB and up again, or up to the root and down into D. Comparing
    // the typed text with the marked name would miss them all.
    for (const char* spelling : {".\\BIG.TXT", "SUB\\..\\BIG.TXT", "..\\D\\BIG.TXT"}) {
        run_scenario(
            [spelling](const scratch_directory& scratch) {
                scratch.write("c/d/big.txt", std::string(100000, 'b'));
                scratch.make("c/d/sub");
                ASSERT_TRUE(start_torv(drive_c(scratch, "d")));
                mark_entry("BIG.TXT");
                catenate_to(key::f2, spelling);
                EXPECT_TRUE(screen_shows("Drive or Name Error")) << spelling;
                press_and_wait(key::enter);
                EXPECT_EQ(fs::file_size(scratch.at("c/d/big.txt")), 100000u) << spelling;
            },
            20);
    }
}

TEST(catenate_command, the_free_space_check_refuses_before_anything_is_written) {
    small_file_system small(64);
    // The skip stands outside the scenario on purpose: GTEST_SKIP returns from the function it is
    // in, so here it ends the test before the program is started.
    if (!small.ok()) GTEST_SKIP() << "needs a small file system of its own (root)";
    run_scenario([&small](const scratch_directory& scratch) {
        scratch.write("c/big.bin", std::string(100000, 'b'));
        machine::options o = drive_c(scratch);
        o.drives += ";D=" + small.path();
        ASSERT_TRUE(start_torv(o));
        mark_entry("BIG.BIN");
        // The target has the source's name but lies on the other drive, so it is a different file
        // and the refusal of marked files does not apply; the free space is left to decide.
        catenate_to(key::f2, "D:\\BIG.BIN");
        EXPECT_TRUE(screen_shows("Disk Full"));
        // An empty directory says more than a missing file content would: no target of zero length
        // was created and left behind either.
        EXPECT_TRUE(fs::is_empty(small.path()));
    });
}

TEST(catenate_command, esc_between_sources_keeps_what_was_appended) {
    run_scenario([](const scratch_directory& scratch) {
        machine::options o = three_texts(scratch);
        // TWO.TXT, the source that will not be reached, gets the newer stamp. The check of the
        // target's time at the end can then tell the stamps of appended sources from those of all
        // marked ones.
        set_mtime(scratch.at("c/one.txt"), 1500000000);
        set_mtime(scratch.at("c/two.txt"), 1600000000);
        ASSERT_TRUE(start_torv(o));
        mark_entry("ONE.TXT");
        mark_entry("TWO.TXT");
        press_and_wait(key::f2);
        machine::type_text("ALL.TXT");
        press_and_wait(key::enter);
        // The confirmation takes Enter; the look for Esc before the first
        // source takes the "x", the one before the second the Esc.
        machine::press(key::enter);
        machine::press('x');
        machine::press(key::esc);
        machine::wait_idle();
        EXPECT_TRUE(screen_shows("User Break"));
        EXPECT_FALSE(screen_shows("[Delete]")) << "no offer to delete after a break";
        press_and_wait(key::enter);
        // The end mark is there because F2 copies bytes as they are; the content is exactly
        // ONE.TXT, with nothing of TWO.TXT begun.
        EXPECT_EQ(host_file(scratch.at("c/all.txt")), "one\x1A");
        EXPECT_EQ(fs::last_write_time(scratch.at("c/all.txt")), fs::last_write_time(scratch.at("c/one.txt")));
        EXPECT_TRUE(fs::exists(scratch.at("c/two.txt")));
    });
}

TEST(catenate_command, the_sources_are_deleted_on_yes_or_on_enter_with_the_option) {
    for (bool option : {false, true}) {
        run_scenario([option](const scratch_directory& scratch) {
            ASSERT_TRUE(start_torv(three_texts(scratch)));
            settings_block.opt_catenate_delete_yes = option ? 1 : 0;
            mark_entry("ONE.TXT");
            mark_entry("TWO.TXT");
            catenate_to(key::f1, "ALL.TXT");
            EXPECT_TRUE(screen_shows(option ? "[Delete] Marked Files   OK (y/n) ? Y"
                                            : "[Delete] Marked Files   OK (y/n) ? N"));
            // Each run gives the answer that the other run's default would not: Enter accepts the
            // Y which the option puts there, and a typed Y overrides the N shown without it. Both
            // must delete the two marked files and leave THREE.TXT.
            press_and_wait(option ? key::enter : 'Y');
            EXPECT_FALSE(fs::exists(scratch.at("c/one.txt")));
            EXPECT_FALSE(fs::exists(scratch.at("c/two.txt")));
            EXPECT_TRUE(fs::exists(scratch.at("c/three.txt")));
            EXPECT_EQ(host_file(scratch.at("c/all.txt")), "onetwo\x1A");
        });
    }
}

}  // namespace

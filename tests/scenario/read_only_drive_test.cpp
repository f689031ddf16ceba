// A drive mapped readonly is write protected for every command: each one is
// refused, the drive keeps every file, and each says so with its own
// message: the guarded single services (make directory, delete, the
// directories of a tree copy) show DOS's "Write protected", the transfers
// (copy, join, split, the files of a tree copy) their "Write Error", a
// rename its name error.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "copy_scenario.h"
#include "tree_snapshot.h"

namespace {

using namespace copy_scenario;

struct refused_command {
    const char* what;
    std::function<void()> keys;
    const char* message;
};

void confirm_prompt(uint16_t key, const std::string& text) {
    press_and_wait(key);
    type_slowly(text);
    press_and_wait(enter);
    press_and_wait(enter);
}

const refused_command commands[] = {
    {"copy", [] { mark("A.TXT"), copy_to("C:\\DST"); }, "Write Error"},
    {"tree copy", [] { bar_onto("DIR"), copy_to("C:\\OUT"); }, "Write protected"},
    {"tree copy into what exists", [] { bar_onto("DIR"), copy_to("C:\\DST"); }, "Write Error"},
    {"make directory", [] { confirm_prompt('M', "NEW"); }, "Write protected"},
    {"delete", [] { bar_onto("A.TXT"), press_and_wait('D'), press_and_wait(enter); }, "Write protected"},
    {"rename", [] { bar_onto("A.TXT"), confirm_prompt('R', "B.TXT"); }, "Drive or Name Error"},
    {"join", [] { mark("A.TXT"), confirm_prompt(key::f2, "JOINED.TXT"); }, "Write Error"},
    {"split",
     [] {
         bar_onto("A.TXT");
         confirm_prompt(key::f4, "DST");
         press_and_wait(enter);
     },
     "Write Error"},
};

TEST(read_only_drive, every_command_is_refused_with_its_message_and_nothing_changes) {
    for (const refused_command& command : commands) {
        run_scenario([&command](const scratch_directory& scratch) {
            scratch.write("c/a.txt", std::string(3000, 'a'));
            scratch.write("c/dir/in.txt", "in");
            scratch.make("c/dst");
            machine::options o = drive_c(scratch);
            o.drives += ",readonly";
            ASSERT_TRUE(start_torv(o));
            tree_snapshot before = snapshot_of(scratch.at("c"));
            command.keys();
            EXPECT_TRUE(error_shown_then_closed(command.message)) << command.what << screen_dump();
            EXPECT_EQ(snapshot_differences(before, snapshot_of(scratch.at("c"))), "") << command.what;
        });
    }
}

}  // namespace

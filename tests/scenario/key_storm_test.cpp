// Random keys over a sandbox of drives: nothing may crash or hang, and
// nothing outside the drives may change, nor anything on the read-only
// drive. The keys may run any command on the writable drives; what they do
// there is the user's business. The run is seeded: TORV_STORM_SEED repeats
// one, TORV_STORM_SECONDS makes it run that long instead of its short
// default.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "scenario.h"
#include "screen/keyboard.h"
#include "tree_snapshot.h"

namespace fs = std::filesystem;

namespace {

constexpr unsigned default_seed = 20261220;
constexpr int default_batches = 1000;

unsigned storm_seed() {
    const char* text = std::getenv("TORV_STORM_SEED");
    return text != nullptr ? static_cast<unsigned>(std::strtoul(text, nullptr, 10)) : default_seed;
}

int storm_seconds() {
    const char* text = std::getenv("TORV_STORM_SECONDS");
    return text != nullptr ? std::atoi(text) : 0;
}

// A key the program knows, or any byte at all, struck with some modifiers;
// never one that quits.
uint16_t random_key(std::mt19937& random) {
    static const uint16_t extended[] = {key::home, key::up,   key::page_up,   key::left,     key::right,
                                        key::end,  key::down, key::page_down, key::ins,      key::del,
                                        key::f11,  key::f12,  key::shift_f11, key::shift_f12};
    switch (random() % 4) {
        case 0:
            return static_cast<uint16_t>(key::f1 + random() % 10);  // F1 to F10
        case 1:
            return static_cast<uint16_t>(key::shift_f1 + random() % 10);  // Shift-F1 to Shift-F10
        case 2:
            return extended[random() % std::size(extended)];
        default:
            for (;;) {
                auto c = static_cast<uint16_t>(1 + random() % 255);
                if (c != 0x1B && c != 'Q' && c != 'q' && c != 0xE0) return c;
            }
    }
}

// External programs are outside the program: what the storm types at the
// DOS prompt, and the tools it starts, end at once and touch nothing; no
// command reads the test's input.
void keep_commands_harmless(const scratch_directory& scratch) {
    std::string idle_shell = scratch.write("bin/idle", "#!/bin/sh\nexit 0\n");
    fs::permissions(idle_shell, fs::perms::owner_all);
    setenv("COMSPEC", idle_shell.c_str(), 1);
    setenv("PATH", scratch.at("bin").c_str(), 1);
    for (const char* name : {"PAGER", "VISUAL", "EDITOR"})
        setenv(name, idle_shell.c_str(), 1);
    int nothing = open("/dev/null", O_RDONLY);
    if (nothing >= 0) dup2(nothing, 0);
}

TEST(key_storm, random_keys_never_crash_hang_or_write_outside_the_drives) {
    const unsigned seed = storm_seed();
    const int seconds = storm_seconds();
    SCOPED_TRACE("TORV_STORM_SEED=" + std::to_string(seed));
    run_scenario(
        [&](const scratch_directory& scratch) {
            scratch.write("c/readme.txt", "read me\n");
            scratch.write("c/src/main.c", "int main(void) { return 0; }\n");
            scratch.write("c/src/deep/er/still.h", "");
            scratch.write("c/LongHostName.Extension", "long");
            scratch.write("c/\xe8\xa1\xa8.txt", "a Shift-JIS name with a 5Ch second byte");
            scratch.write("e/data.bin", std::string(70000, 'x'));
            scratch.write("r/locked/keep.doc", "on the read-only drive");
            scratch.write("outside/keep.txt", "not a drive of the program");
            keep_commands_harmless(scratch);
            const tree_snapshot outside = snapshot_of(scratch.at("outside"));
            const tree_snapshot read_only = snapshot_of(scratch.at("r"));

            machine::options o;
            o.drives = "C=" + scratch.at("c") + ";E=" + scratch.at("e") + ",removable;R=" + scratch.at("r") +
                       ",readonly";
            o.start_directory = scratch.at("c/src");
            ASSERT_TRUE(start_torv(o));

            const uint8_t modifiers[] = {0x00, 0x00, 0x00, 0x02, 0x01, 0x04, 0x08, 0x06};
            std::mt19937 random(seed);
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
            for (int batch = 0;
                 seconds > 0 ? std::chrono::steady_clock::now() < end : batch < default_batches; ++batch) {
                machine::hold(batch % 7 == 0 ? 0x02 : 0x00);
                for (int k = 0; k < 8; ++k)
                    machine::press(random_key(random), modifiers[random() % 8]);
                machine::wait_idle();
                ASSERT_FALSE(machine::ended()) << "the program ended in batch " << batch;
            }
            machine::hold(0);
            // The storm may have left prompts open: Esc cancels each, and
            // Esc on the panel quits.
            for (int i = 0; i < 20 && !machine::ended(); ++i) {
                machine::press(key::esc);
                machine::wait_idle();
            }
            EXPECT_TRUE(machine::ended());
            EXPECT_EQ(machine::exit_code(), 1);
            EXPECT_EQ(snapshot_differences(outside, snapshot_of(scratch.at("outside"))), "");
            EXPECT_EQ(snapshot_differences(read_only, snapshot_of(scratch.at("r"))), "");
            std::vector<std::string> top;
            for (const auto& entry : fs::directory_iterator(scratch.path()))
                top.push_back(entry.path().filename().string());
            std::sort(top.begin(), top.end());
            EXPECT_EQ(top, (std::vector<std::string>{"bin", "c", "e", "outside", "r"}))
                << "nothing new beside the drives";
        },
        120 + seconds);
}

}  // namespace

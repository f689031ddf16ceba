// Random keys over a sandbox of drives: nothing may crash or hang, and no
// file beside the drives may change. Inside them the file commands may
// delete, split and join what the keys ask for.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "read_file.h"
#include "scenario.h"
#include "screen/keyboard.h"

namespace fs = std::filesystem;

namespace {

// Every file below root with its size, time and content.
std::map<std::string, std::string> snapshot(const std::string& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        std::string state = entry.is_directory() ? "dir" : "file";
        if (entry.is_regular_file()) {
            state += read_file(entry.path().string());
            state += std::to_string(fs::last_write_time(entry.path()).time_since_epoch().count());
        }
        files[entry.path().string()] = state;
    }
    return files;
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

TEST(key_storm, random_keys_never_crash_hang_or_change_a_file) {
    run_scenario(
        [](const scratch_directory& scratch) {
            scratch.write("c/readme.txt", "read me\n");
            scratch.write("c/src/main.c", "int main(void) { return 0; }\n");
            scratch.write("c/src/deep/er/still.h", "");
            scratch.write("c/LongHostName.Extension", "long");
            scratch.write("e/data.bin", std::string(70000, 'x'));
            scratch.write("outside/keep.txt", "not a drive of the program");
            // External programs are outside the program: what the storm
            // types at the DOS prompt, and the tools it starts, end at once
            // and touch nothing.
            std::string idle_shell = scratch.write("bin/idle", "#!/bin/sh\nexit 0\n");
            fs::permissions(idle_shell, fs::perms::owner_all);
            setenv("COMSPEC", idle_shell.c_str(), 1);
            setenv("PATH", scratch.at("bin").c_str(), 1);
            for (const char* name : {"PAGER", "VISUAL", "EDITOR"})
                setenv(name, idle_shell.c_str(), 1);
            auto before = snapshot(scratch.at("outside"));

            machine::options o;
            o.drives = "C=" + scratch.at("c") + ";E=" + scratch.at("e") + ",removable";
            o.start_directory = scratch.at("c/src");
            ASSERT_TRUE(start_torv(o));

            const uint8_t modifiers[] = {0x00, 0x00, 0x00, 0x02, 0x01, 0x04, 0x08, 0x06};
            std::mt19937 random(20261220);
            for (int batch = 0; batch < 1000; ++batch) {
                machine::hold(batch % 7 == 0 ? 0x02 : 0x00);
                for (int k = 0; k < 8; ++k)
                    machine::press(random_key(random), modifiers[random() % 8]);
                machine::wait_idle();
                ASSERT_FALSE(machine::ended()) << "the program ended in batch " << batch;
            }
            machine::hold(0);
            // The storm may have left a prompt open: Esc cancels it, and
            // Esc on the panel quits.
            for (int i = 0; i < 10 && !machine::ended(); ++i) {
                machine::press(0x1B);
                machine::wait_idle();
            }
            EXPECT_TRUE(machine::ended());
            EXPECT_EQ(machine::exit_code(), 1);
            EXPECT_EQ(snapshot(scratch.at("outside")), before);
            std::vector<std::string> top;
            for (const auto& entry : fs::directory_iterator(scratch.path()))
                top.push_back(entry.path().filename().string());
            std::sort(top.begin(), top.end());
            EXPECT_EQ(top, (std::vector<std::string>{"bin", "c", "e", "outside"}))
                << "nothing new beside the drives";
        },
        120);
}

}  // namespace

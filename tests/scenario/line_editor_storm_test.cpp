// The line editor under seeded random keys: one-byte and Shift-JIS
// characters, the editing keys and keys it refuses, from random default
// texts and maximums. Whatever is typed, the text stays within its maximum
// and never holds half a double-byte character, and the cursor stays on a
// character of it (or just after the end). TORV_STORM_SEED repeats a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/core_state.h"
#include "core/screen_handover.h"
#include "panel/layout.h"
#include "scenario.h"
#include "screen/keyboard.h"
#include "screen/line_editor.h"
#include "screen/video.h"
#include "settings/settings_block.h"

namespace {

constexpr int prompt_column = 2;
constexpr int prompt_row = 20;
const char prompt[] = "> ";
constexpr int field = prompt_column + 2;
constexpr int edits = 400;
using key::enter;
using key::esc;

bool is_lead(uint8_t byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// The offsets at which a character starts, and the end; empty when the
// text ends in a lead byte with nothing behind it.
std::vector<int> boundaries(const std::string& text) {
    std::vector<int> starts;
    size_t i = 0;
    while (i < text.size()) {
        starts.push_back(static_cast<int>(i));
        if (is_lead(static_cast<uint8_t>(text[i]))) {
            if (i + 1 == text.size()) return {};
            i += 2;
        } else {
            i += 1;
        }
    }
    starts.push_back(static_cast<int>(text.size()));
    return starts;
}

std::string random_character(std::mt19937& random) {
    if (random() % 3 == 0) {
        auto lead = static_cast<char>(random() % 2 ? 0x81 + random() % 0x1F : 0xE0 + random() % 0x1D);
        return {lead, static_cast<char>(0x40 + random() % 0xBD)};
    }
    return std::string(1, static_cast<char>(0x20 + random() % 0x5F));
}

struct edit_plan {
    std::string initial;
    int maximum;
};

// What the driver edits, and what each edit gave back.
std::vector<edit_plan> plans;
struct outcome {
    std::string answer;
    int result;
};
std::vector<outcome> outcomes;

void driver() {
    start_text_screen(0);
    for (const edit_plan& plan : plans) {
        char text[124];
        std::memset(text, 0x7E, sizeof text);
        std::memcpy(text, plan.initial.c_str(), plan.initial.size() + 1);
        put_text(0, prompt_row, 0x07, spaces_of(132), 0);
        int result = edit_line(prompt, prompt_column, prompt_row, text, plan.maximum);
        outcomes.push_back({text, result});
    }
    uint16_t extended = 0;
    uint16_t flags = 0;
    for (;;)
        (void)poll_key(extended, flags);
}

// A typed byte (a lead or second byte among them), an editing key, or one
// the editor refuses; never Enter or Esc, which end the edit.
uint16_t random_key(std::mt19937& random) {
    static const uint16_t editing[] = {0x104B, 0x104D, 0x1052, 0x1053, 0x08,
                                       0x08,   0x1047, 0x104F, 0x103B, 0x09};
    switch (random() % 5) {
        case 0:
            return editing[random() % std::size(editing)];
        case 1:
            return static_cast<uint16_t>(0x81 + random() % 0x7C);
        default:
            for (;;) {
                auto c = static_cast<uint16_t>(1 + random() % 255);
                if (c != enter && c != esc) return c;
            }
    }
}

// The field as the screen showed it: the text's bytes, then blanks.
void expect_field_showed(const std::string& shown, const std::string& text) {
    EXPECT_EQ(shown.substr(0, text.size()), text);
    EXPECT_EQ(shown.find_first_not_of(' ', text.size()), std::string::npos) << "stale bytes after the text";
}

TEST(line_editor_storm, random_keys_keep_the_text_whole_and_within_its_maximum) {
    const char* seed_text = std::getenv("TORV_STORM_SEED");
    const unsigned seed =
        seed_text != nullptr ? static_cast<unsigned>(std::strtoul(seed_text, nullptr, 10)) : 1220;
    SCOPED_TRACE("TORV_STORM_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);
    for (int i = 0; i < edits; ++i) {
        edit_plan plan;
        plan.maximum = static_cast<int>(random() % 121);
        const int wanted = plan.maximum == 0 ? 0 : static_cast<int>(random() % (plan.maximum + 1));
        while (true) {
            std::string next = plan.initial + random_character(random);
            if (static_cast<int>(next.size()) > wanted) break;
            plan.initial = next;
        }
        plans.push_back(plan);
    }

    run_scenario(
        [&](const scratch_directory& scratch) {
            machine::options o;
            o.columns = 132;
            o.rows = 43;
            o.double_byte = true;
            o.drives = "C=" + scratch.make("c");
            o.start_directory = scratch.at("c");
            std::string error;
            ASSERT_TRUE(machine::power_on(o, error)) << error;
            machine::boot(driver);
            for (size_t i = 0; i < plans.size(); ++i) {
                const edit_plan& plan = plans[i];
                SCOPED_TRACE("edit " + std::to_string(i) + " of " + testing::PrintToString(plan.initial) +
                             ", at most " + std::to_string(plan.maximum));
                const int keys = static_cast<int>(random() % 40);
                for (int k = 0; k < keys; ++k) {
                    machine::press(random_key(random));
                    machine::wait_idle();
                    ASSERT_FALSE(machine::ended());
                    ASSERT_EQ(machine::cursor_row(), prompt_row);
                    const int cursor = machine::cursor_column() - field;
                    ASSERT_GE(cursor, 0);
                    ASSERT_LE(cursor, plan.maximum);
                }
                // Enter ends the edit; a lead byte still waiting for its
                // second byte takes the first Enter as that.
                const uint16_t last = random() % 8 == 0 ? esc : enter;
                for (int tries = 0; tries < 2 && outcomes.size() == i; ++tries) {
                    const std::string before = machine::text_at(field, prompt_row, plan.maximum + 2);
                    const int cursor = machine::cursor_column() - field;
                    machine::press(last);
                    machine::wait_idle();
                    if (outcomes.size() != i + 1 || last == esc) continue;
                    // The text as it stood on screen before Enter is the
                    // answer, and the cursor stood on one of its characters.
                    const std::string& answer = outcomes[i].answer;
                    const std::vector<int> starts = boundaries(answer);
                    EXPECT_FALSE(starts.empty())
                        << "half a double-byte character in " << testing::PrintToString(answer);
                    EXPECT_NE(std::find(starts.begin(), starts.end(), cursor), starts.end())
                        << "the cursor at " << cursor << " of " << testing::PrintToString(answer);
                    expect_field_showed(before, answer);
                }
                ASSERT_EQ(outcomes.size(), i + 1) << "Enter or Esc did not end the edit";
                const outcome& got = outcomes[i];
                if (last == esc) {
                    EXPECT_EQ(got.result, -1);
                    EXPECT_EQ(got.answer, "");
                } else {
                    EXPECT_EQ(got.result, static_cast<int>(got.answer.size()));
                    EXPECT_LE(got.result, plan.maximum);
                }
            }
        },
        240);
}

}  // namespace

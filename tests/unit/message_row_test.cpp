// The two-part note on the message row: cut to the row, never inside a
// double-byte character.
#include <gtest/gtest.h>

#include <string>

#include "core/core_state.h"
#include "panel/file_list.h"
#include "panel/layout.h"
#include "recording_pc.h"
#include "screen/video.h"

namespace {

constexpr int row = 23;

std::string row_text(int from, int to) {
    std::string s;
    for (int c = from; c < to; ++c)
        s.push_back(static_cast<char>(cell_character(c, row)));
    return s;
}

struct cut_case {
    const char* name;
    const char* prefix;
    const char* text;
    const char* shown;  // the ten cells from column 70 to the row's end
};

class message_row : public testing::TestWithParam<cut_case> {
protected:
    void SetUp() override {
        uint16_t columns, rows, status, dbcs;
        query_display(columns, rows, status, dbcs, 0);
        screen_columns = 80;
        screen_layout.message_row = row;
        list_geometry.message_column = 70;
    }
    recording_pc pc;
};

TEST_P(message_row, is_cut_to_the_row_at_a_character_start) {
    const cut_case& c = GetParam();
    show_message(c.prefix, c.text);
    EXPECT_EQ(row_text(70, 80), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    cases, message_row,
    testing::Values(cut_case{"fits", "Joining ", "AB", "Joining AB"},
                    cut_case{"cut_by_bytes", "Joining ", "ABCD", "Joining AB"},
                    // The double-byte character would take cells 79 and 80.
                    cut_case{"double_byte_at_the_edge", "Joining A", "\x82\xa0", "Joining A "},
                    // A prefix cut before a double-byte character ends the note.
                    cut_case{"cut_prefix_ends_it", "Joining A\x82\xa0", "Z", "Joining A "}),
    [](const testing::TestParamInfo<cut_case>& info) { return std::string(info.param.name); });

}  // namespace

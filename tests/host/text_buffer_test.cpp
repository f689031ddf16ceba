// The text buffer services over the host's cell array: cells by number,
// runs cut at the end of the current mode.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/host/pc_machine.h"
#include "platform/pc.h"

namespace {

class text_buffer : public ::testing::Test {
protected:
    void SetUp() override {
        std::memset(host::screen.cells, 0, sizeof host::screen.cells);
        host::screen.columns = 80;
        host::screen.rows = 25;
        host::screen.refresh_noted = false;
    }
    // The characters and attributes of count cells from cell on.
    static std::string cells(int cell, int count) {
        return std::string(reinterpret_cast<const char*>(&host::screen.cells[cell * 2]), count * 2);
    }
};

TEST_F(text_buffer, writes_land_in_the_numbered_cells) {
    text_put_cells(81, "abc", 0x1F, 3);  // row 1, column 1
    text_fill_cells(160, '-', 0x07, 2);
    text_put_cell(0, 'X', 0x70);
    EXPECT_EQ(cells(80, 5), std::string("\0\0a\x1F"
                                        "b\x1F"
                                        "c\x1F\0\0",
                                        10));
    EXPECT_EQ(cells(159, 4), std::string("\0\0-\x07-\x07\0\0", 8));
    EXPECT_EQ(cells(0, 1), "X\x70");
    EXPECT_FALSE(host::screen.refresh_noted) << "the refresh says when cells changed";
    bios_refresh_cells(81, 3);
    EXPECT_TRUE(host::screen.refresh_noted);
}

TEST_F(text_buffer, runs_end_with_the_screen_of_the_current_mode) {
    constexpr int last = 80 * 25 - 1;
    text_fill_cells(last, '#', 0x07, 10);
    text_put_cells(last - 1, "abcdef", 0x07, 6);
    text_put_cell(last + 1, 'Z', 0x07);
    text_fill_cells(0xFFFF, 'Z', 0x07, 0xFFFF);
    EXPECT_EQ(cells(last - 1, 4), std::string("a\x07"
                                              "b\x07\0\0\0\0",
                                              8));
}

}  // namespace

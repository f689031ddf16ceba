// Byte figures of the panel: in bytes where they fit their field, else in
// whole K, M or G with the unit in the field's last cell.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "panel/disk_info.h"
#include "panel/info_area.h"
#include "recording_pc.h"
#include "screen/video.h"
#include "settings/settings_block.h"
#include "tests/tables/byte_figure_cases.h"

namespace {

constexpr int row = 3;
constexpr int column = 10;

std::string figure_text(uint64_t value, int width) {
    put_byte_figure(value, width, column, row, 0x1F);
    std::string s;
    for (int i = 0; i < width; ++i)
        s.push_back(static_cast<char>(cell_character(column + i, row)));
    return s;
}

TEST(byte_figure, fits_its_field_in_bytes_or_in_units) {
    recording_pc pc;
    uint16_t columns, rows, status, dbcs;
    query_display(columns, rows, status, dbcs, 0);
    uint16_t kilo = settings_block.opt_kilo_1024;
    for (const byte_figure_case& k : byte_figure_cases) {
        settings_block.opt_kilo_1024 = k.kilo_1024;
        EXPECT_EQ(figure_text(k.value, k.width), k.shown) << k.value;
    }
    // The largest figures end in G.
    settings_block.opt_kilo_1024 = 1;
    EXPECT_EQ(figure_text(~uint64_t{0} - 1, 11).back(), 'G');
    settings_block.opt_kilo_1024 = kilo;
}

}  // namespace

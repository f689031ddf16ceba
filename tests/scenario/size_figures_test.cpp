// Entry sizes too large for their field: in whole K, M or G with the unit in
// the field's last cell, never their last digits and never run into the
// name, in every layout and both list formats and on the File line. The
// files are sparse, so that sizes beyond the disk cost nothing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "panel/file_list.h"
#include "panel_scenario.h"
#include "screen/keyboard.h"
#include "screen/screen_layout.h"
#include "settings/settings_block.h"

namespace {

using namespace panel_scenario;

constexpr uint64_t gib = uint64_t{1} << 30;

struct big_file {
    const char* name;  // as the list shows it, long format
    uint64_t size;
    const char* shown_1024;  // the figure by 1K = 1024
    const char* shown_1000;  // and by 1K = 1000
};
const big_file big_files[] = {
    {"NINES   .BIN", 999'999'999, "976,562K", "999,999K"},
    {"GIGA    .BIN", 1'000'000'000, "976,562K", "1,000M"},
    {"HUGE    .BIN", 3 * gib, "3,072M", "3,221M"},
    // Beyond what a directory record holds: at least its largest size.
    {"VAST    .BIN", 5 * 1024 * gib, ">4G", ">4G"},
};

struct layout_case {
    uint16_t columns, rows;
    int size_offset, size_width;
    bool packed_short;  // the short format draws no dot
};
const layout_case layouts[] = {
    {80, 25, 12, 9, true},
    {100, 30, 13, 10, false},
    {132, 43, 12, 10, false},
};

std::string right_aligned(const std::string& text, int width) {
    return std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text;
}

std::string packed(const std::string& name) {
    std::string p = name;
    p.erase(8, 1);
    return p;
}

// Whether this file system holds a sparse file of size bytes.
bool sparse_files_hold(uint64_t size) {
    std::filesystem::path probe =
        std::filesystem::temp_directory_path() / ("torv-sparse-" + std::to_string(getpid()));
    std::error_code error;
    { std::ofstream(probe.string()); }
    std::filesystem::resize_file(probe, size, error);
    std::filesystem::remove(probe);
    return !error;
}

TEST(size_figures, sizes_too_large_for_the_field_show_in_units_with_the_name_whole) {
    if (!sparse_files_hold(big_files[std::size(big_files) - 1].size))
        GTEST_SKIP() << "the temporary directory holds no sparse file of 5 TiB";
    for (const layout_case& l : layouts) {
        for (int kilo : {1024, 1000}) {
            SCOPED_TRACE(std::to_string(l.columns) + " x " + std::to_string(l.rows) +
                         ", 1K = " + std::to_string(kilo));
            run_scenario([&](const scratch_directory& scratch) {
                for (const big_file& f : big_files) {
                    std::string host_name = f.name;
                    host_name = host_name.substr(0, host_name.find(' ')) + ".bin";
                    std::string path = scratch.write("c/big/" + host_name, "");
                    std::filesystem::resize_file(path, f.size);
                }
                machine::options o = drive_c(scratch, "big");
                o.columns = l.columns;
                o.rows = l.rows;
                ASSERT_TRUE(start_torv(o));
                if (kilo == 1000) {
                    settings_block.opt_kilo_1024 = 0;
                    press_and_wait('z');  // the page drawn again, twice
                    press_and_wait('z');
                }
                for (const big_file& f : big_files) {
                    std::string name = std::string(f.name).substr(0, std::string(f.name).find(' ')) + ".BIN";
                    int index = index_of(name);
                    ASSERT_GE(index, 0) << name;
                    int x = 0, y = 0;
                    entry_position(index, x, y);
                    std::string figure = kilo == 1024 ? f.shown_1024 : f.shown_1000;
                    EXPECT_EQ(machine::text_at(x, y, 12), f.name);
                    EXPECT_EQ(machine::text_at(x + l.size_offset, y, l.size_width),
                              right_aligned(figure, l.size_width))
                        << name;
                    // The File line, once the bar stands on the entry.
                    cursor_onto(index);
                    int file = screen_layout.file_value_column;
                    EXPECT_EQ(machine::text_at(file, 3, 12), f.name);
                    EXPECT_EQ(machine::text_at(file + 13, 3, 10), right_aligned(figure, 10)) << name;
                }
                press_and_wait('z');
                for (const big_file& f : big_files) {
                    int index =
                        index_of(std::string(f.name).substr(0, std::string(f.name).find(' ')) + ".BIN");
                    int x = 0, y = 0;
                    entry_position(index, x, y);
                    std::string shown = l.packed_short ? packed(f.name) : f.name;
                    EXPECT_EQ(machine::text_at(x, y, static_cast<int>(shown.size()) + 1), shown + " ");
                }
            });
        }
    }
}

TEST(size_figures, sizes_that_fit_keep_their_digits_and_separators) {
    run_scenario([](const scratch_directory& scratch) {
        std::string path = scratch.write("c/big/fits.bin", "");
        std::filesystem::resize_file(path, 9'999'999);
        ASSERT_TRUE(start_torv(drive_c(scratch, "big")));
        int index = index_of("FITS.BIN");
        ASSERT_GE(index, 0);
        int x = 0, y = 0;
        entry_position(index, x, y);
        EXPECT_EQ(machine::text_at(x, y, 21), "FITS    .BIN9,999,999");
    });
}

}  // namespace

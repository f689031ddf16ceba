// The sort over random tables: the result is a permutation of the input
// (marks travel with their records) in which no adjacent pair is out of
// order, for every key and both settings of "Sort Dir Last".
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "panel/file_entries.h"
#include "panel/sort.h"
#include "platform/dos.h"
#include "settings/settings_block.h"

namespace {

// A record's bytes, to compare tables as multisets.
std::string bytes_of(const file_entry& e) {
    return std::string(reinterpret_cast<const char*>(&e), sizeof e);
}

std::vector<std::string> sorted_bytes(int n) {
    std::vector<std::string> all;
    for (int i = 0; i < n; ++i)
        all.push_back(bytes_of(entry_table[i]));
    std::sort(all.begin(), all.end());
    return all;
}

void random_text(std::mt19937& random, char* out, int max_length) {
    static const char alphabet[] = "ABCZ_0~\x82\xA0";  // a few, so that names collide
    int length = static_cast<int>(random() % (max_length + 1));
    for (int i = 0; i < length; ++i)
        out[i] = alphabet[random() % (sizeof alphabet - 1)];
    out[length] = '\0';
}

// Drives in the drive table's order but shuffled in the table, the label,
// ".", "..", then files and directories; n entries in all.
int fill_random_table(std::mt19937& random) {
    std::memset(settings_block.drive_table, 0, sizeof settings_block.drive_table);
    const char letters[] = "CADBE";
    int drives = 1 + static_cast<int>(random() % 5);
    for (int i = 0; i < drives; ++i)
        settings_block.drive_table[i][0] = static_cast<uint8_t>(letters[i]);
    std::vector<file_entry> table;
    for (int i = 0; i < drives; ++i) {
        file_entry e = {};
        e.name[0] = letters[i];
        e.name[1] = ':';
        e.attr = entry_kind::drive;
        table.push_back(e);
    }
    auto special = [&](const char* name, uint8_t attr) {
        file_entry e = {};
        std::strcpy(e.name, name);
        e.attr = attr;
        table.push_back(e);
    };
    if (random() % 2) special("LABEL", dos_attr::volume_label);
    if (random() % 2) special(".", entry_kind::current);
    if (random() % 2) special("..", entry_kind::parent);
    int others = static_cast<int>(random() % 300);
    for (int i = 0; i < others; ++i) {
        file_entry e = {};
        random_text(random, e.name, 8);
        random_text(random, e.ext, 3);
        e.attr = random() % 3 == 0 ? dos_attr::directory : static_cast<uint8_t>(random() % 0x28 & ~0x18);
        e.size = static_cast<uint32_t>(random());
        e.date = static_cast<uint16_t>(random() % 4);  // few stamps, so that they collide
        e.time = static_cast<uint16_t>(random() % 3);
        table.push_back(e);
    }
    std::shuffle(table.begin(), table.end(), random);
    for (size_t i = 0; i < table.size(); ++i) {
        table[i].mark = random() % 4 == 0 ? static_cast<int16_t>(i + 1) : int16_t(-1);
        entry_table[i] = table[i];
    }
    return static_cast<int>(table.size());
}

TEST(sort_property, every_table_comes_out_a_permutation_in_order) {
    using compare = int (*)(const file_entry&, const file_entry&);
    const compare comparisons[] = {compare_by_name, compare_by_ext, compare_by_time};
    std::mt19937 random(1220);
    for (int round = 0; round < 300; ++round) {
        int n = fill_random_table(random);
        entry_count = static_cast<int16_t>(n);
        int key = round % 3;
        settings_block.opt_sort_dir_last = round % 2 == 0 ? -1 : 1;
        auto before = sorted_bytes(n);
        sort_entries(key);
        ASSERT_EQ(sorted_bytes(n), before) << "round " << round;
        for (int i = 0; i + 1 < n; ++i)
            ASSERT_LE(comparisons[key](entry_table[i], entry_table[i + 1]), 0)
                << "round " << round << ", key " << key << ", entries " << i << " and " << i + 1;
    }
}

TEST(sort_property, no_sorting_and_tables_of_one_entry_stay_as_they_are) {
    std::mt19937 random(7);
    int n = fill_random_table(random);
    entry_count = static_cast<int16_t>(n);
    std::vector<std::string> before;
    for (int i = 0; i < n; ++i)
        before.push_back(bytes_of(entry_table[i]));
    sort_entries(sort_by::none);
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(bytes_of(entry_table[i]), before[i]);
    entry_count = 1;
    sort_entries(sort_by::name);
    EXPECT_EQ(bytes_of(entry_table[0]), before[0]);
}

}  // namespace

// The program's one pattern match: "*" any rest, "?" one character,
// everything else byte for byte.
#include <gtest/gtest.h>

#include "panel/file_entries.h"
#include "tests/tables/wild_match_cases.h"

namespace {

TEST(wild_match, table_of_patterns) {
    for (const auto& c : wild_match_cases)
        EXPECT_EQ(wild_match(c.pattern, c.text), c.matches)
            << '"' << c.pattern << "\" on \"" << c.text << '"';
}

}  // namespace

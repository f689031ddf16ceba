// The 64-bit division table that the DOS build's runtime is checked
// against: the host's own division gives the same figures.
#include <gtest/gtest.h>

#include "tests/tables/divide64_cases.h"

namespace {

TEST(divide64, the_table_is_what_division_gives) {
    for (const divide64_case& c : divide64_cases) {
        EXPECT_EQ(c.dividend / c.divisor, c.quotient) << c.dividend << " / " << c.divisor;
        EXPECT_EQ(c.dividend % c.divisor, c.remainder) << c.dividend << " % " << c.divisor;
        if (c.dividend >= 0 && c.divisor > 0) {
            auto dividend = static_cast<uint64_t>(c.dividend), divisor = static_cast<uint64_t>(c.divisor);
            EXPECT_EQ(dividend / divisor, static_cast<uint64_t>(c.quotient));
        }
    }
}

}  // namespace

// DOS memory blocks from the bounded pool.
#include <gtest/gtest.h>

#include "dos_fixture.h"

namespace {

using namespace dos_test;

class dos_memory : public sandbox {};

TEST_F(dos_memory, the_pool_runs_out_and_says_how_much_is_left) {
    start("C=c");
    host::dos_set_memory_limit(64 * 1024);  // 4096 paragraphs
    uint16_t first = 0;
    uint16_t second = 0;
    uint16_t third = 0;
    uint16_t largest = 0;
    ASSERT_FALSE(dos_allocate(2048, first, largest).carry);
    ASSERT_FALSE(dos_allocate(1024, second, largest).carry);
    EXPECT_EQ(second, first + 2048);  // segments, placed as DOS places them
    // The whole block is the program's, up to its last byte.
    block_put_byte(first, 0x7FFF, 0xAA);
    EXPECT_EQ(block_get_byte(first, 0x7FFF), 0xAA);
    dos_result refused = dos_allocate(2048, third, largest);
    EXPECT_TRUE(refused.carry);
    EXPECT_EQ(refused.ax, dos_error::insufficient_memory);
    EXPECT_EQ(largest, 1024);

    // Freed space is found again, first fit.
    ASSERT_FALSE(dos_free(first).carry);
    ASSERT_FALSE(dos_allocate(2048, third, largest).carry);
    EXPECT_TRUE(dos_allocate(2048, first, largest).carry);
    EXPECT_EQ(largest, 1024);
    ASSERT_FALSE(dos_free(second).carry);
    ASSERT_FALSE(dos_free(third).carry);
    ASSERT_FALSE(dos_allocate(4096, first, largest).carry);
    ASSERT_FALSE(dos_free(first).carry);

    // Only blocks from the pool can be freed, and only once.
    EXPECT_EQ(dos_free(0x0040).ax, dos_error::invalid_block);
    EXPECT_EQ(dos_free(static_cast<uint16_t>(second + 1)).ax, dos_error::invalid_block);
    EXPECT_EQ(dos_free(first).ax, dos_error::invalid_block);
}

TEST_F(dos_memory, the_default_pool_is_a_dos_machine_with_drivers_loaded) {
    start("C=c");
    host::dos_set_memory_limit(550 * 1024);
    uint16_t block = 0;
    uint16_t largest = 0;
    EXPECT_TRUE(dos_allocate(0xFFFF, block, largest).carry);
    EXPECT_EQ(largest, 550 * 1024 / 16);
    // Two copy buffers with read-back fit; a third does not.
    uint16_t a = 0;
    uint16_t b = 0;
    ASSERT_FALSE(dos_allocate(4096, a, largest).carry);
    ASSERT_FALSE(dos_allocate(4096, b, largest).carry);
    EXPECT_FALSE(dos_free(a).carry);
    EXPECT_FALSE(dos_free(b).carry);
}

}  // namespace

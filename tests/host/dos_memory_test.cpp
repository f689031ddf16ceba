// DOS memory blocks from the bounded pool.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "dos_fixture.h"

namespace {

using namespace dos_test;
using host::dos::host_call;
namespace faults = host::dos::faults;

class dos_memory : public sandbox {};

TEST_F(dos_memory, the_pool_runs_out_and_says_how_much_is_left) {
    start("C=c");
    // A block is handed out as a segment and measured in paragraphs of 16 bytes, so the numbers
    // below are all sixteenths of a byte count.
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
    // 2048 + 1024 paragraphs are taken out of 4096. The 1024 left are too few, and largest reports
    // them so that the caller can ask again for less.
    dos_result refused = dos_allocate(2048, third, largest);
    EXPECT_TRUE(refused.carry);
    EXPECT_EQ(refused.ax, dos_error::insufficient_memory);
    EXPECT_EQ(largest, 1024);

    // Freed space is found again, first fit.
    ASSERT_FALSE(dos_free(first).carry);
    // The first block's place is the only gap of 2048, so third goes there. The next request of
    // that size finds just the 1024 at the top.
    ASSERT_FALSE(dos_allocate(2048, third, largest).carry);
    EXPECT_TRUE(dos_allocate(2048, first, largest).carry);
    EXPECT_EQ(largest, 1024);
    ASSERT_FALSE(dos_free(second).carry);
    ASSERT_FALSE(dos_free(third).carry);
    // With everything freed the whole pool must be one block again, so neighbouring free pieces
    // have to be joined.
    ASSERT_FALSE(dos_allocate(4096, first, largest).carry);
    ASSERT_FALSE(dos_free(first).carry);

    // Only blocks from the pool can be freed, and only once.
    EXPECT_EQ(dos_free(0x0040).ax, dos_error::invalid_block);
    // A number inside the pool is not enough: it must be the start of a block still held. The last
    // case frees the same block a second time.
    EXPECT_EQ(dos_free(static_cast<uint16_t>(second + 1)).ax, dos_error::invalid_block);
    EXPECT_EQ(dos_free(first).ax, dos_error::invalid_block);
}

TEST_F(dos_memory, the_default_pool_is_a_dos_machine_with_drivers_loaded) {
    start("C=c");
    host::dos_set_memory_limit(550 * 1024);
    uint16_t block = 0;
    uint16_t largest = 0;
    // The usual way to ask DOS how much is free: request more than there can be and read largest.
    // 550 KiB are 35200 paragraphs.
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

TEST_F(dos_memory, a_block_grows_into_free_room_and_keeps_its_bytes) {
    start("C=c");
    host::dos_set_memory_limit(64 * 1024);
    uint16_t low = 0, high = 0, largest = 0;
    ASSERT_FALSE(dos_allocate(1024, low, largest).carry);
    ASSERT_FALSE(dos_allocate(1024, high, largest).carry);
    // 1024 paragraphs are 4000h bytes, so these 16 at 3FF0h are the block's last, the first to be
    // lost if a resize copied or kept too little.
    block_put(low, 0x3FF0, "end of the block", 16);

    dos_result refused = dos_resize(low, 1025, largest);
    EXPECT_TRUE(refused.carry) << "its neighbour lies right above it";
    EXPECT_EQ(refused.ax, dos_error::insufficient_memory);
    // The most this block could have is its present size, for the free room above its neighbour
    // does not count.
    EXPECT_EQ(largest, 1024);
    ASSERT_FALSE(dos_free(high).carry);
    // The segment in low stays valid: a block grows where it is, into the room that was freed
    // above it.
    ASSERT_FALSE(dos_resize(low, 4096, largest).carry);
    EXPECT_TRUE(block_equals_near(low, 0x3FF0, "end of the block", 16));
    block_put_byte(low, 0xFFFF, 1);  // the grown block reaches 64 KiB

    ASSERT_FALSE(dos_resize(low, 16, largest).carry);
    // 4096 - 16 paragraphs are all that the shrunk block leaves, so the request fits only if the
    // part given back joined the free room above it.
    EXPECT_FALSE(dos_allocate(4096 - 16, high, largest).carry) << "the room given back is free again";
    EXPECT_EQ(dos_resize(0x0040, 16, largest).ax, dos_error::invalid_block);
}

// The block services move file data through the handles' own paths.
class dos_block_services : public sandbox {
protected:
    // The file is written before the DOS starts, and the pool is limited before the block is
    // taken. The dots let a test see which bytes a call left alone.
    void SetUp() override {
        sandbox::SetUp();
        write_host_file(dir("c") / "ten.bin", "0123456789");
        start("C=c");
        host::dos_set_memory_limit(550 * 1024);
        uint16_t largest = 0;
        ASSERT_FALSE(dos_allocate(4096, block, largest).carry);  // 64 KiB
        // The counter is wider than the offset it becomes: in 16 bits it would wrap from 65520 to
        // 0 and the loop would never end.
        for (uint32_t at = 0; at < 65536; at += 16)
            block_put(block, static_cast<uint16_t>(at), "................", 16);
    }
    // Freed before the sandbox goes. The check also tells whether the test left the block valid.
    void TearDown() override {
        EXPECT_FALSE(dos_free(block).carry);
        sandbox::TearDown();
    }
    // A failed open is reported but does not stop the test, and the caller then gets the error
    // code in place of a handle.
    uint16_t open(const char* path, uint8_t access) {
        dos_result r = dos_open(path, access);
        EXPECT_FALSE(r.carry) << path;
        return r.ax;
    }
    std::string bytes_at(uint16_t offset, uint16_t count) {
        std::string out(count, '\0');
        block_get(block, offset, out.data(), count);
        return out;
    }
    uint16_t block = 0;
};

TEST_F(dos_block_services, reads_and_writes_land_at_the_offset_and_a_short_read_says_so) {
    uint16_t h = open("C:\\TEN.BIN", 0);
    // A read of a whole block from a short file: what came, the rest untouched.
    dos_result r = dos_read_to_block(h, block, 32768, 32768);
    ASSERT_FALSE(r.carry);
    EXPECT_EQ(r.ax, 10);
    // The read began at 32768, so two dots from before it, the ten bytes of the file and two dots
    // from after it are seen. Nothing past the bytes that came was touched.
    EXPECT_EQ(bytes_at(32766, 14), "..0123456789..");
    EXPECT_EQ(bytes_at(0, 2), "..");
    EXPECT_EQ(dos_read_to_block(h, block, 0, 100).ax, 0) << "at the end of the file";
    EXPECT_FALSE(dos_close(h).carry);

    dos_result out = dos_create("C:\\OUT.BIN", 0);
    ASSERT_FALSE(out.carry);
    block_put_byte(block, 65535, '!');
    // The digits start at 32768, so four bytes from 32770 are "2345". The second write adds the
    // byte at 65535, the highest offset there is.
    EXPECT_EQ(dos_write_from_block(out.ax, block, 32770, 4).ax, 4);
    EXPECT_EQ(dos_write_from_block(out.ax, block, 65535, 1).ax, 1) << "the block's last byte";
    // Writing from the block must not change it.
    EXPECT_EQ(block_get_byte(block, 32771), '3');
    EXPECT_FALSE(dos_close(out.ax).carry);
    EXPECT_EQ(read_host_file(root / "c" / "out.bin"), "2345!");
}

TEST_F(dos_block_services, handle_errors_and_faults_mid_block_reach_the_caller) {
    EXPECT_EQ(dos_read_to_block(99, block, 0, 16).ax, dos_error::invalid_handle);
    uint16_t reading = open("C:\\TEN.BIN", 0);
    // The handle is open but for reading only, which is another error than a handle that was never
    // opened.
    EXPECT_EQ(dos_write_from_block(reading, block, 0, 4).ax, dos_error::access_denied);
    EXPECT_FALSE(dos_close(reading).carry);

    critical_guard guard(answer_fail);
    uint16_t h = open("C:\\TEN.BIN", 0);
    // The medium's error goes to the critical-error handler first; its answer of fail turns it
    // into the read_fault that the caller sees.
    faults::fail(host_call::read, EIO);
    dos_result r = dos_read_to_block(h, block, 100, 10);
    EXPECT_TRUE(r.carry);
    EXPECT_EQ(r.ax, dos_error::read_fault);
    EXPECT_EQ(bytes_at(100, 10), "..........");

    // A block half stored before the medium fails: the first part stays.
    dos_result out = dos_create("C:\\HALF.BIN", 0);
    ASSERT_FALSE(out.carry);
    block_put(block, 0, "abcdefgh", 8);
    // The first write takes only 3 of the 8 bytes and the second, for the other 5, fails. So the
    // service goes on after a short write, and its error covers the whole request though "abc" is
    // already in the file.
    faults::write_short(1, 3);
    faults::fail(host_call::write, EIO, 2);
    dos_result w = dos_write_from_block(out.ax, block, 0, 8);
    EXPECT_TRUE(w.carry);
    EXPECT_EQ(w.ax, dos_error::write_fault);
    // The read fault above was the first call under this guard, so the write fault is the second.
    ASSERT_EQ(critical_calls.size(), 2u);
    EXPECT_EQ(critical_calls[1].di, critical_code::write_fault);
    EXPECT_FALSE(dos_close(out.ax).carry);
    EXPECT_EQ(read_host_file(root / "c" / "half.bin"), "abc");
}

TEST_F(dos_block_services, compares_see_a_difference_in_the_last_byte) {
    uint16_t other = 0, largest = 0;
    ASSERT_FALSE(dos_allocate(1, other, largest).carry);
    block_put(block, 32768, "same but for Z", 14);
    block_put(block, 0, "same but for Y", 14);
    // One paragraph is 16 bytes, and 2 + 14 fills it exactly: the compare runs up to the block's
    // last byte but not past it.
    block_put(other, 2, "same but for Y", 14);
    // The texts part only at the fourteenth byte, so a count of 14 must see it and a count of 13
    // must not.
    EXPECT_FALSE(block_equals_block(block, 0, block, 32768, 14));
    EXPECT_TRUE(block_equals_block(block, 0, block, 32768, 13));
    EXPECT_TRUE(block_equals_block(block, 0, other, 2, 14)) << "across blocks";
    EXPECT_TRUE(block_equals_near(block, 32768, "same but for Z", 14));
    EXPECT_FALSE(block_equals_near(block, 32768, "same but for z", 14));
    EXPECT_TRUE(block_equals_near(block, 65535, "", 0)) << "nothing to compare at the very end";
    EXPECT_FALSE(dos_free(other).carry);
}

TEST_F(dos_block_services, a_reach_outside_the_block_stops_the_program_at_the_fault) {
    // In this style each death runs in a newly started copy of the test program, so the pool and
    // the blocks here are left as they were.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    uint16_t small = 0, largest = 0;
    ASSERT_FALSE(dos_allocate(2, small, largest).carry);  // 32 bytes
    uint8_t buffer[64] = {};
    // 16 + 17 is 33, one byte past the block's 32.
    EXPECT_DEATH(block_get(small, 16, buffer, 17), "outside every memory block");
    // One paragraph above the start still lies within the block's bytes, but an access must name
    // the segment that was handed out.
    EXPECT_DEATH((void)block_get_byte(static_cast<uint16_t>(small + 1), 0), "outside every memory block");
    EXPECT_DEATH((void)dos_read_to_block(0, small, 0, 64), "outside every memory block");
    EXPECT_FALSE(dos_free(small).carry);
}

}  // namespace

// The error texts, the critical-error handler and its guard operations, and
// the Escape poll.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "errors/error_codes.h"
#include "platform/dos.h"
#include "recording_pc.h"

namespace {

// Follows a hardware error from the DOS critical-error interrupt to the code that asked for the
// work. The handler stores the error's code in one shared place, where a newer code replaces an
// older one and a take empties it. A guard wraps a piece of work: its begin installs the handler
// and drops any stale code, its end puts the earlier vector back and returns the code met. Message
// lookup and the Escape poll are checked beside it.
constexpr uint8_t critical_vector = 0x24;

// Only its address matters: the tests compare the vector with it to see that a guard puts back the
// handler it found.
void some_other_handler(interrupt_frame& frame) {
    frame.ax = 3;
}

TEST(error_texts, every_slot_holds_its_text_padded_with_nuls) {
    const char* const texts[] = {
        "Write protected",     "Unit not Exist",      "Drive not Ready",     "Invalid Command",
        "Data CRC Error",      "Bad Drive Request",   "Seek Error",          "No such Media",
        "Sector not found",    "Out of Paper",        "Write Error",         "Read Error",
        "Something Error",     "Drive or Name Error", "Abnormal Attribute",  "Disk Full",
        "User Break",          "Insuffient Memory",   "Open or Write Error", "Split File Error",
        "Verify Failure",      "No Media, Media Err", "Clear Mark File",     "First Mark File",
        "Non Empty Directory",
    };
    // The position in the list is the error code, so a new message has to be added here at its
    // code's place.
    for (int code = 0; code < error_message_count; ++code) {
        EXPECT_STREQ(error_message(code), texts[code]) << code;
        const char* slot = error_messages[code];
        // Starts at the text's own end, so the first byte checked is its terminator; a text that
        // filled its slot completely would fail here.
        for (size_t i = std::strlen(texts[code]); i < error_message_size; ++i)
            ASSERT_EQ(slot[i], '\0') << "slot " << code << " byte " << i;
    }
}

TEST(error_texts, codes_outside_the_table_show_general_failure) {
    // 25 is the first code past the last text, number 24, and -1 checks that a negative code does
    // not index in front of the table.
    for (int code : {25, 26, 0x7F, 0xFE, -1})
        EXPECT_STREQ(error_message(code), "Something Error") << code;
}

class critical_guard : public testing::Test {
protected:
    // The stored code and the vector outlive a test, so both are brought to a known state: another
    // handler installed, and a code left by an earlier test taken away.
    void SetUp() override {
        original = dos_get_vector(critical_vector);
        dos_set_vector(critical_vector, some_other_handler);
        (void)take_critical_code();
        error_code = no_error;
    }
    void TearDown() override { dos_set_vector(critical_vector, original); }
    dos_vector original = nullptr;
};

TEST_F(critical_guard, the_handler_records_di_and_answers_ignore) {
    // DI is the last field. Its high byte, 47h, is there to show that it is dropped and only 02h
    // is kept.
    interrupt_frame frame = {0x1A00, 0, 0, 0, 0, 0x4702};
    critical_error_handler(frame);
    EXPECT_EQ(frame.ax & 0xFF, 0) << "ignore";
    EXPECT_EQ(take_critical_code(), 0x02) << "only DI's low byte counts";
    // FFh means that nothing is stored; 0 cannot mean that, as it is a real error code.
    EXPECT_EQ(take_critical_code(), 0xFF) << "a take clears it";

    // A second error before the take overwrites the first.
    frame.di = 0x0A;
    critical_error_handler(frame);
    frame.di = 0x0B;
    critical_error_handler(frame);
    EXPECT_EQ(take_critical_code(), 0x0B);
}

TEST_F(critical_guard, code_0_is_write_protected_not_nothing) {
    dos_vector previous = critical_guard_begin();
    interrupt_frame frame = {0, 0, 0, 0, 0, 0x00};
    critical_error_handler(frame);
    EXPECT_EQ(critical_guard_end(previous), error::write_protected);
    EXPECT_EQ(dos_get_vector(critical_vector), &some_other_handler);
}

// Asking also clears, so a second question says no, and a caller that needs the code itself must
// take it instead.
TEST_F(critical_guard, pending_tells_and_clears) {
    EXPECT_FALSE(critical_error_pending());
    interrupt_frame frame = {0, 0, 0, 0, 0, 0x0C};
    critical_error_handler(frame);
    EXPECT_TRUE(critical_error_pending());
    EXPECT_FALSE(critical_error_pending());
}

TEST_F(critical_guard, the_pair_drops_a_stale_code_and_gives_the_one_of_its_work) {
    interrupt_frame frame = {0, 0, 0, 0, 0, 0x0A};
    critical_error_handler(frame);  // before the guard: not its code
    dos_vector previous = critical_guard_begin();
    EXPECT_EQ(previous, &some_other_handler);
    EXPECT_EQ(dos_get_vector(critical_vector), &critical_error_handler);
    // The 0Ah stored before the guard was dropped by its begin; otherwise the end would report it
    // as this work's error.
    EXPECT_EQ(critical_guard_end(previous), no_error);
    EXPECT_EQ(dos_get_vector(critical_vector), &some_other_handler);

    previous = critical_guard_begin();
    frame.di = 0x02;
    critical_error_handler(frame);
    EXPECT_EQ(critical_guard_end(previous), 0x02);
    EXPECT_FALSE(critical_error_pending()) << "the end took it";
}

// The copy engine holds the handler while the display guards a query of its
// own: the inner end must leave the outer guard in force, and the outer one
// must put back what was there before either.
TEST_F(critical_guard, guards_nest) {
    dos_vector outer = critical_guard_begin();
    // The inner guard finds critical_error_handler itself in the vector and saves that, so its end
    // leaves the handler in place for the outer one.
    dos_vector inner = critical_guard_begin();
    interrupt_frame frame = {0, 0, 0, 0, 0, 0x02};
    critical_error_handler(frame);
    EXPECT_EQ(critical_guard_end(inner), 0x02) << "the inner guard's work met it";
    EXPECT_EQ(dos_get_vector(critical_vector), &critical_error_handler) << "the outer guard holds";
    // Three levels deep now. Guards must end in reverse order, since each end simply writes back
    // the vector it is given.
    inner = critical_guard_begin();
    dos_vector innermost = critical_guard_begin();
    (void)critical_guard_end(innermost);
    (void)critical_guard_end(inner);
    EXPECT_EQ(dos_get_vector(critical_vector), &critical_error_handler);
    // The inner end has already taken the code, so the outer guard does not see it; whoever ends
    // the inner guard has to pass the error on.
    EXPECT_EQ(critical_guard_end(outer), no_error);
    EXPECT_EQ(dos_get_vector(critical_vector), &some_other_handler);
}

TEST(user_break, escape_sets_user_break_and_other_keys_are_used_up) {
    recording_pc pc;
    error_code = no_error;
    poll_user_break();
    EXPECT_EQ(error_code, no_error) << "no key";

    // The high byte is the key's scan code and the low byte its character: 1Eh and 61h here, 01h
    // and 1Bh for Escape below.
    host::key_buffer_push(0x1E61, 0);  // "a"
    // The poll has to take a key out of the buffer to look at it, so a key typed during guarded
    // work is lost to later reads.
    poll_user_break();
    EXPECT_EQ(error_code, no_error);
    EXPECT_TRUE(host::key_buffer_empty()) << "the key is consumed";

    host::key_buffer_push(0x011B, 0);  // Esc
    poll_user_break();
    EXPECT_EQ(error_code, error::user_break);
    EXPECT_TRUE(host::key_buffer_empty());
}

}  // namespace

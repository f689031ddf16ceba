// Key polling, the keyboard test and upper-casing with double-byte text.
#include <gtest/gtest.h>

#include <string>

#include "recording_pc.h"
#include "screen/double_byte_text.h"
#include "screen/keyboard.h"

namespace {

// The polling tests push key words or held shift flags into the host and check what poll_key makes
// of them. What detect_keyboard found outlasts a test, so TearDown turns the enhanced BIOS back on
// and detects again; otherwise later tests would poll as on the standard keyboard.
class keyboard : public testing::Test {
protected:
    void TearDown() override {
        host::enhanced_keyboard_bios = true;
        detect_keyboard();
    }
    static uint16_t poll(uint16_t& extended, uint16_t& shift) { return poll_key(extended, shift); }
    recording_pc pc;
};

TEST_F(keyboard, detects_the_enhanced_functions_and_leaves_the_buffer_empty) {
    EXPECT_EQ(detect_keyboard(), 1);
    EXPECT_TRUE(host::key_buffer_empty());
}

TEST_F(keyboard, a_standard_bios_is_detected_and_its_keyboard_has_no_f11) {
    host::enhanced_keyboard_bios = false;
    EXPECT_EQ(detect_keyboard(), 0);
    EXPECT_TRUE(host::key_buffer_empty());
    host::key_buffer_push(0x8500, 0);  // F11 cannot come from this keyboard
    host::key_buffer_push(0x48E0, 0);  // grey Up comes as the keypad's
    uint16_t extended = 0, shift = 0;
    // One poll passes over the F11 word and returns the grey Up behind it, 1000h plus scan code
    // 48h. The 0 from the next poll shows that F11 was dropped.
    EXPECT_EQ(poll(extended, shift), 0x1048);
    EXPECT_EQ(extended, 1);
    EXPECT_EQ(poll(extended, shift), 0);
}

TEST_F(keyboard, poll_without_a_key_gives_0_and_still_reports_the_shift_state) {
    host::set_held_shift_flags(0x02);
    uint16_t extended = 7, shift = 0;
    EXPECT_EQ(poll(extended, shift), 0);
    EXPECT_EQ(extended, 0);
    EXPECT_EQ(shift, 1);
    host::set_held_shift_flags(0);
}

struct key_case {
    // Scan code in the high byte, character in the low byte. A character of 0 or E0h gives 1000h
    // plus the scan code and sets extended, so 3B00h becomes 103Bh; the table's other characters
    // are the key code themselves.
    uint16_t word;
    uint16_t key_code;
    uint16_t extended;
};

TEST_F(keyboard, key_words_become_key_codes) {
    const key_case cases[] = {
        {0x1E61, 'a', 0},    {0x1C0D, 0x0D, 0},   {0x011B, 0x1B, 0},   {0x3B00, 0x103B, 1},
        {0x5400, 0x1054, 1}, {0x8500, 0x1085, 1}, {0x4800, 0x1048, 1}, {0x48E0, 0x1048, 1},
        {0x00E0, 0x1000, 1},  // E0h typed as a character counts as extended
        {0x0081, 0x81, 0},
    };
    for (const key_case& c : cases) {
        host::key_buffer_push(c.word, 0);
        uint16_t extended = 9, shift = 9;
        EXPECT_EQ(poll(extended, shift), c.key_code) << std::hex << c.word;
        EXPECT_EQ(extended, c.extended) << std::hex << c.word;
    }
}

TEST_F(keyboard, shift_flags_fold_left_shift_into_bit_0) {
    // Bits 0 and 1 are the two Shift keys and either sets bit 0 of the result; bits 2 and 3 pass
    // through, the upper four are dropped. So 06h gives 4 + 1 = 5.
    const uint8_t bios_flags[] = {0x01, 0x02, 0x03, 0x06, 0x0A, 0x04, 0x08, 0xF2};
    const uint16_t expected[] = {1, 1, 1, 5, 9, 4, 8, 1};
    for (int i = 0; i < 8; ++i) {
        host::key_buffer_push(0x1E61, bios_flags[i]);
        uint16_t extended = 0, shift = 0;
        poll(extended, shift);
        EXPECT_EQ(shift, expected[i]) << "BIOS flags " << std::hex << int(bios_flags[i]);
    }
}

TEST_F(keyboard, shift_that_came_with_a_key_lasts_only_for_that_key) {
    host::key_buffer_push(0x2E43, 0x01);  // "C" struck with Shift
    uint16_t extended = 0, shift = 0;
    EXPECT_EQ(poll(extended, shift), 'C');
    EXPECT_EQ(shift, 1);
    EXPECT_EQ(poll(extended, shift), 0);
    EXPECT_EQ(shift, 0);
}

TEST_F(keyboard, upcase_text_leaves_both_bytes_of_double_byte_characters) {
    // The E0h case is split into several literals because a hex escape takes in every hex digit
    // after it, and the letter c is one.
    struct {
        std::string in, out;
    } cases[] = {
        {"readme.txt", "README.TXT"},
        {"\x82\x61z", "\x82\x61Z"},  // second byte in the a-z range stays
        {"a\xE0\x62"
         "c",
         "A\xE0\x62"
         "C"},
        {"\xF0\x61", "\xF0\x41"},  // F0h is not a lead byte here
        {"x\x81", "X\x81"},        // a lead byte at the very end
        {"", ""},
    };
    for (auto& c : cases) {
        std::string text = c.in;
        upcase_text(text.data());
        EXPECT_EQ(text, c.out);
    }
}

TEST_F(keyboard, lead_bytes_are_81_to_9f_and_e0_to_ef) {
    // An int, since a uint8_t counter would wrap from 255 to 0 and never end the loop.
    for (int b = 0; b < 256; ++b) {
        bool expected = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEF);
        EXPECT_EQ(is_dbcs_lead(static_cast<uint8_t>(b)), expected) << b;
    }
}

}  // namespace

// The terminal's bytes as PC keys: what xterm, tmux, rxvt, the Linux
// console and kitty send, to BIOS key words and shift flags.
#include "platform/host/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "case_name.h"
#include "platform/host/dos/naming/code_page.h"

namespace {

using host::key_stroke;
using host::terminal::key_decoder;

// The bit values of the BIOS shift flags, so held keys combine with |: ctrl | shift is 0x06. The
// plain name shift is the left key's bit, and it is also what is expected where the terminal's
// bytes say Shift without telling which side.
constexpr uint8_t none = 0x00, right_shift = 0x01, shift = 0x02, ctrl = 0x04, alt = 0x08;

// Empties the decoder's queue, oldest key first. The keys are gone from it afterwards, so a second
// call on the same decoder gives just what was fed in between; the tests with several steps rely
// on that.
std::vector<key_stroke> keys_of(key_decoder& decoder) {
    std::vector<key_stroke> keys;
    while (decoder.has_keys())
        keys.push_back(decoder.take_key());
    return keys;
}

// Uses a new decoder for each call, so no held modifier or half-read sequence passes from one case
// to the next. Nothing calls expire here: the bytes must complete their keys by themselves, and a
// trailing lone ESC would give no key.
std::vector<key_stroke> decode(const std::string& bytes) {
    key_decoder decoder;
    decoder.feed(bytes, 1000);
    return keys_of(decoder);
}

// Turns keys into text so that one string comparison checks count, order, words and flags, and a
// failure prints readable hex: {0x1E61, none} becomes "1E61/00 ". No keys give an empty string.
std::string shown(const std::vector<key_stroke>& keys) {
    std::string text;
    char item[32];
    for (const key_stroke& k : keys) {
        std::snprintf(item, sizeof item, "%04X/%02X ", k.word, k.shift_flags);
        text += item;
    }
    return text;
}

// One row of the tables below. An empty keys list means the bytes must be swallowed without a key.
// The bytes are a std::string because a row may hold a NUL, which a plain C string would end at.
struct sequence_case {
    const char* what;
    std::string bytes;
    std::vector<key_stroke> keys;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name with it,
// where it would otherwise dump the raw bytes of the struct.
void PrintTo(const sequence_case& c, std::ostream* out) {
    *out << c.what;
}

class decoder_table : public testing::TestWithParam<sequence_case> {};

TEST_P(decoder_table, gives_the_pc_key) {
    const sequence_case& c = GetParam();
    EXPECT_EQ(shown(decode(c.bytes)), shown(c.keys)) << c.what;
}

// A key word has the scan code in its high byte and the character in its low one: 0x1E61 is scan
// code 1E with 'a' (61). Ctrl with a letter gives the control code, Alt a zero low byte, and a
// character beyond ASCII a zero scan code. Literals such as "\x1b" "C" stay split because a hex
// escape takes in every hex digit after it. The smiley is character 01 in code page 437, the same
// value as Ctrl-A, so it must give nothing.
const sequence_case typed_cases[] = {
    {"letter", "a", {{0x1E61, none}}},
    {"upper-case letter carries Shift", "Q", {{0x1051, shift}}},
    {"digit and symbol", "1\\", {{0x0231, none}, {0x2B5C, none}}},
    {"space", " ", {{0x3920, none}}},
    {"Enter", "\r", {{0x1C0D, none}}},
    {"Tab", "\t", {{0x0F09, none}}},
    {"Backspace as DEL", "\x7f", {{0x0E08, none}}},
    {"Backspace as BS", "\b", {{0x0E08, none}}},
    {"Ctrl-C", "\x03", {{0x2E03, ctrl}}},
    {"Ctrl-E and Ctrl-X", "\x05\x18", {{0x1205, ctrl}, {0x2D18, ctrl}}},
    {"Ctrl-R and Ctrl-S", "\x12\x13", {{0x1312, ctrl}, {0x1F13, ctrl}}},
    {"Ctrl-backslash", "\x1c", {{0x2B1C, ctrl}}},
    {"Ctrl-space", std::string("\0", 1), {{0x0300, ctrl}}},
    {"Alt-X as ESC x", "\x1bx", {{0x2D00, alt}}},
    {"Alt-Shift-C",
     "\x1b"
     "C",
     {{0x2E00, alt | shift}}},
    {"Alt-1",
     "\x1b"
     "1",
     {{0x7800, alt}}},
    {"Alt-Backspace", "\x1b\x7f", {{0x0E00, alt}}},
    {"Ctrl-Alt-D", "\x1b\x04", {{0x2000, ctrl | alt}}},
    {"UTF-8 in code page 437", "\xc3\xa9\xc3\x84", {{0x0082, none}, {0x008E, none}}},
    {"box piece typed", "\xe2\x95\x94", {{0x00C9, none}}},
    {"alpha is E0h", "\xce\xb1", {{0x00E0, none}}},
    {"not in code page 437", "\xe2\x82\xac", {}},
    {"smiley is no control", "\xe2\x98\xba", {}},
    {"broken UTF-8 dropped",
     "\xc3"
     "a",
     {{0x1E61, none}}},
};
INSTANTIATE_TEST_SUITE_P(typed, decoder_table, testing::ValuesIn(typed_cases), named_by_what());

// The modifier number is one plus a sum of Shift 1, Alt 2 and Ctrl 4: in "\x1b[1;6C" the 6 is 1 +
// 1 + 4, hence ctrl | shift. Final letters can be shared: R with 1;2 is Shift-F3, but with 12;40
// it is a cursor report. The overlong row has to lose its final A too, leaving just the x.
const sequence_case xterm_cases[] = {
    {"F1", "\x1bOP", {{0x3B00, none}}},
    {"F4", "\x1bOS", {{0x3E00, none}}},
    {"Shift-F1", "\x1b[1;2P", {{0x5400, shift}}},
    {"Ctrl-F1", "\x1b[1;5P", {{0x5E00, ctrl}}},
    {"Alt-F2", "\x1b[1;3Q", {{0x6900, alt}}},
    {"Shift-F3", "\x1b[1;2R", {{0x5600, shift}}},
    {"F5", "\x1b[15~", {{0x3F00, none}}},
    {"Shift-F6", "\x1b[17;2~", {{0x5900, shift}}},
    {"F10", "\x1b[21~", {{0x4400, none}}},
    {"Shift-F10", "\x1b[21;2~", {{0x5D00, shift}}},
    {"F11", "\x1b[23~", {{0x8500, none}}},
    {"F12", "\x1b[24~", {{0x8600, none}}},
    {"Shift-F11", "\x1b[23;2~", {{0x8700, shift}}},
    {"Shift-F12", "\x1b[24;2~", {{0x8800, shift}}},
    {"Ctrl-F12", "\x1b[24;5~", {{0x8A00, ctrl}}},
    {"Up", "\x1b[A", {{0x48E0, none}}},
    {"Down in cursor key mode", "\x1bOB", {{0x50E0, none}}},
    {"Shift-Up", "\x1b[1;2A", {{0x48E0, shift}}},
    {"Shift-Down", "\x1b[1;2B", {{0x50E0, shift}}},
    {"Ctrl-Left", "\x1b[1;5D", {{0x73E0, ctrl}}},
    {"Ctrl-Shift-Right", "\x1b[1;6C", {{0x74E0, ctrl | shift}}},
    {"Alt-Up", "\x1b[1;3A", {{0x9800, alt}}},
    {"Home and End", "\x1b[H\x1b[F", {{0x47E0, none}, {0x4FE0, none}}},
    {"Home and End in cursor key mode", "\x1bOH\x1bOF", {{0x47E0, none}, {0x4FE0, none}}},
    {"Ins, Del, PgUp, PgDn",
     "\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
     {{0x52E0, none}, {0x53E0, none}, {0x49E0, none}, {0x51E0, none}}},
    {"Shift-Tab", "\x1b[Z", {{0x0F00, shift}}},
    {"Ctrl-a with modifyOtherKeys", "\x1b[27;5;97~", {{0x1E01, ctrl}}},
    {"Shift-A with modifyOtherKeys", "\x1b[27;2;65~", {{0x1E41, shift}}},
    {"keypad Enter in application mode", "\x1bOM", {{0xE00D, none}}},
    {"old xterm Shift-F1", "\x1bO2P", {{0x5400, shift}}},
    {"a cursor position report is no key", "\x1b[12;40R", {}},
    {"a key after an overlong sequence", "\x1b[" + std::string(300, '1') + "A" + "x", {{0x2D78, none}}},
    {"an escape cancels a sequence", "\x1b[1;\x1b[B", {{0x50E0, none}}},
};
INSTANTIATE_TEST_SUITE_P(xterm, decoder_table, testing::ValuesIn(xterm_cases), named_by_what());

// These terminals mark modifiers in the final byte or by another key number: rxvt ends with $ for
// Shift and ^ for Ctrl, and the Linux console sends F13 for Shift-F3. In the tmux row 115 is 's'
// and 6 is Ctrl with Shift, so the character is 0x13.
const sequence_case console_and_multiplexer_cases[] = {
    {"Linux console F1 to F5", "\x1b[[A\x1b[[E", {{0x3B00, none}, {0x3F00, none}}},
    {"Linux console and tmux Home and End", "\x1b[1~\x1b[4~", {{0x47E0, none}, {0x4FE0, none}}},
    {"Linux console Shift-F3 (F13)", "\x1b[25~", {{0x5600, shift}}},
    {"Linux console Shift-F10 (F20)", "\x1b[34~", {{0x5D00, shift}}},
    {"rxvt Home and End", "\x1b[7~\x1b[8~", {{0x47E0, none}, {0x4FE0, none}}},
    {"rxvt F1", "\x1b[11~", {{0x3B00, none}}},
    {"rxvt Shift-Ins", "\x1b[2$", {{0x52E0, shift}}},
    {"rxvt Ctrl-F1", "\x1b[11^", {{0x5E00, ctrl}}},
    {"rxvt Shift-Up", "\x1b[a", {{0x48E0, shift}}},
    {"rxvt Ctrl-Left", "\x1bOd", {{0x73E0, ctrl}}},
    {"tmux Shift-F1", "\x1b[1;2P", {{0x5400, shift}}},
    {"tmux extended key Ctrl-Shift-s", "\x1b[115;6u", {{0x1F13, ctrl | shift}}},
};
INSTANTIATE_TEST_SUITE_P(consoles, decoder_table, testing::ValuesIn(console_and_multiplexer_cases),
                         named_by_what());

// The form is key code ; modifiers : event ; text, with event 2 for a repeat and 3 for a release.
// Caps Lock adds 64 to the modifiers, so 65 is Caps Lock alone and must set no Shift flag. Where
// no text is sent the character comes from the key and its modifiers: 50;2 is Shift-2, '@' on a US
// keyboard.
const sequence_case kitty_cases[] = {
    {"letter with its text", "\x1b[97;;97u", {{0x1E61, none}}},
    {"Shift with a letter", "\x1b[97;2;65u", {{0x1E41, shift}}},
    {"Shift with a digit, no text", "\x1b[50;2u", {{0x0340, shift}}},
    {"Caps Lock gives upper case without Shift", "\x1b[99;65u", {{0x2E43, none}}},
    {"Ctrl-A", "\x1b[97;5u", {{0x1E01, ctrl}}},
    {"Alt-F", "\x1b[102;3u", {{0x2100, alt}}},
    {"Enter, Esc, Tab, Backspace",
     "\x1b[13u\x1b[27u\x1b[9u\x1b[127u",
     {{0x1C0D, none}, {0x011B, none}, {0x0F09, none}, {0x0E08, none}}},
    {"Shift-Tab", "\x1b[9;2u", {{0x0F00, shift}}},
    {"F3", "\x1b[13~", {{0x3D00, none}}},
    {"Shift-F1", "\x1b[1;2P", {{0x5400, shift}}},
    {"repeat counts as a press", "\x1b[1;1:2B", {{0x50E0, none}}},
    {"release of a key is no key", "\x1b[1;1:3A\x1b[97;1:3u\x1b[24;1:3~", {}},
    {"keypad digit and keypad cursor key", "\x1b[57406u\x1b[57417u", {{0x4737, none}, {0x4B00, none}}},
    {"keypad Enter", "\x1b[57414u", {{0xE00D, none}}},
    {"modifier keys alone give no key", "\x1b[57441u\x1b[57441;2:3u\x1b[57442;5u", {}},
    {"lock and media keys give no key", "\x1b[57358u\x1b[57428u", {}},
    {"text without a key", "\x1b[0;;233u", {{0x0082, none}}},
    {"the answers to the queries", "\x1b[?27u\x1b[?62;22c", {}},
};
INSTANTIATE_TEST_SUITE_P(kitty, decoder_table, testing::ValuesIn(kitty_cases), named_by_what());

TEST(key_decoder, kitty_tracks_shift_pressed_and_released_alone) {
    struct step {
        const char* bytes;
        uint8_t held;
    };
    // The steps build on one another. Both Shifts down give 0x03, and the left one's release
    // leaves 0x01 although its modifier field still says Shift. Likewise 57449;7:3 lets Alt go
    // while its 7 still counts Alt and Ctrl. The flags therefore have to follow the key codes, not
    // the modifier field of a release.
    const step steps[] = {
        {"\x1b[57441u", shift},      // left Shift down
        {"\x1b[57441;2:2u", shift},  // held: repeats
        {"\x1b[57447;2u", shift | right_shift},
        {"\x1b[57441;2:3u", right_shift},  // left Shift up
        {"\x1b[57447;1:3u", none},
        {"\x1b[57442;1u\x1b[57449;5u", ctrl | alt},
        {"\x1b[57449;7:3u", ctrl},
        {"\x1b[57442;5:3u", none},
    };
    key_decoder decoder;
    for (const step& s : steps) {
        decoder.feed(s.bytes, 0);
        EXPECT_EQ(decoder.held_shift_flags(), s.held) << s.bytes;
    }
    // The presses, repeats and releases above changed the flags alone; a modifier must not reach
    // the program as a key.
    EXPECT_FALSE(decoder.has_keys());
}

// A release can go to another window and never arrive here. The letter's report has an empty
// modifier field, which proves that no Shift is down; without this correction the flag would stay
// set.
TEST(key_decoder, a_key_without_shift_ends_a_shift_whose_release_was_lost) {
    key_decoder decoder;
    decoder.feed("\x1b[57441u", 0);
    decoder.feed("\x1b[97;;97u", 0);
    EXPECT_EQ(decoder.held_shift_flags(), none);
    decoder.feed("\x1b[57447u", 0);
    decoder.feed("\x1b[O", 0);  // focus lost
    EXPECT_EQ(decoder.held_shift_flags(), none);
}

// Terminals in general answer the device attributes query, whose reply ends in c, but just those
// with the kitty protocol send the ?...u reply. When the attributes arrive first, the wait can end
// with the protocol taken as absent.
TEST(key_decoder, kitty_is_known_only_when_its_answer_comes_first) {
    key_decoder with;
    with.feed("\x1b[?11u\x1b[?62;22c", 0);
    EXPECT_TRUE(with.kitty_keyboard());
    EXPECT_TRUE(with.terminal_answered());

    key_decoder without;
    without.feed("\x1b[?1;2c", 0);
    EXPECT_FALSE(without.kitty_keyboard());
    EXPECT_TRUE(without.terminal_answered());
}

// An ESC byte may be the Esc key or the start of a sequence, and time alone decides. The wait runs
// from the feed at 100: one millisecond short gives nothing, the exact limit gives the key. At 110
// ten milliseconds are used up, and -1 says that nothing is waiting.
TEST(key_decoder, a_lone_esc_waits_for_its_timeout) {
    key_decoder decoder;
    decoder.feed("\x1b", 100);
    decoder.expire(100 + key_decoder::escape_timeout_ms - 1);
    EXPECT_FALSE(decoder.has_keys());
    EXPECT_EQ(decoder.milliseconds_to_deadline(110), key_decoder::escape_timeout_ms - 10);
    decoder.expire(100 + key_decoder::escape_timeout_ms);
    EXPECT_EQ(shown(keys_of(decoder)), shown({{0x011B, none}}));
    EXPECT_EQ(decoder.milliseconds_to_deadline(200), -1);
}

// The expire calls between the pieces come before the wait is over and must leave the begun
// sequence alone. Otherwise Esc would come out as a key and the rest as typed characters.
TEST(key_decoder, a_sequence_split_across_reads_is_one_key) {
    key_decoder decoder;
    decoder.feed("\x1b", 100);
    decoder.expire(110);
    decoder.feed("[1;2", 120);
    decoder.expire(150);
    decoder.feed("P", 155);
    EXPECT_EQ(shown(keys_of(decoder)), shown({{0x5400, shift}}));
}

TEST(key_decoder, timeouts_resolve_esc_twice_and_alt_bracket) {
    key_decoder decoder;
    decoder.feed("\x1b\x1b", 0);
    decoder.expire(1000);
    EXPECT_EQ(shown(keys_of(decoder)), shown({{0x011B, none}, {0x011B, none}}));

    // These two bytes are both Alt-[ and the beginning of a longer sequence, so the key can come
    // out only after the wait.
    decoder.feed("\x1b[", 2000);
    decoder.expire(3000);
    EXPECT_EQ(shown(keys_of(decoder)), shown({{0x1A00, alt}}));

    decoder.feed("\x1b[1;", 4000);  // an unfinished sequence is dropped
    decoder.expire(5000);
    // Had the unfinished sequence survived, this z would be taken as its final byte and lost.
    decoder.feed("z", 5001);
    EXPECT_EQ(shown(keys_of(decoder)), shown({{0x2C7A, none}}));
}

TEST(key_decoder, a_paste_burst_stays_queued_in_order) {
    std::string burst;
    for (int i = 0; i < 100; ++i)
        burst += static_cast<char>('a' + i % 26);
    key_decoder decoder;
    decoder.feed(burst, 0);
    // An assertion rather than an expectation, because the indexes below would read past the
    // vector if keys were missing. Index 27 is the second 'b' (27 % 26 is 1), index 99 a 'v' (99 %
    // 26 is 21).
    ASSERT_EQ(decoder.queued_keys(), 100u);
    std::vector<key_stroke> keys = keys_of(decoder);
    EXPECT_EQ(keys[0].word, 0x1E61);
    EXPECT_EQ(keys[27].word, 0x3062);  // 'b'
    EXPECT_EQ(keys[99].word & 0xFF, 'a' + 99 % 26);
}

// At the flush there are three letters queued, Shift held and a sequence half read. The letters
// go, Shift stays because its release is still to come, and the sequence is still followed to its
// end so that its last byte does not show up as a typed letter.
TEST(key_decoder, a_flush_drops_keys_but_keeps_modifiers) {
    key_decoder decoder;
    decoder.feed("abc\x1b[57441u\x1b[1;2", 0);
    decoder.drop_keys();
    EXPECT_FALSE(decoder.has_keys());
    decoder.feed("P", 1);  // the rest of a key struck before the flush
    EXPECT_FALSE(decoder.has_keys());
    EXPECT_EQ(decoder.held_shift_flags(), shift);
    decoder.feed("\x1b[57441;2:3ud", 2);
    EXPECT_EQ(decoder.held_shift_flags(), none);
    EXPECT_EQ(shown(keys_of(decoder)), shown({{0x2064, none}}));

    decoder.feed("\x1b", 10);  // an Esc waiting for its timeout is dropped too
    decoder.drop_keys();
    decoder.expire(1000);
    EXPECT_FALSE(decoder.has_keys());
}

// The code page belongs to the process, not to the decoder, so it is put back to 437 before the
// comparison; the other cases expect their characters in 437. A double-byte character arrives as
// two keys without scan codes, lead byte first: 93 then FA.
TEST(key_decoder, a_double_byte_machine_types_shift_jis) {
    std::string error;
    ASSERT_TRUE(host::dos::select_code_page(932, error)) << error;
    std::vector<key_stroke> keys = decode(
        "\xe6\x97\xa5"
        "\xef\xbd\xb1"
        "a");  // 日, half-width ア, a
    ASSERT_TRUE(host::dos::select_code_page(437, error));
    EXPECT_EQ(shown(keys), shown({{0x0093, none}, {0x00FA, none}, {0x00B1, none}, {0x1E61, none}}));
}

TEST(key_decoder, a_paste_types_printable_text_into_the_room_it_has_and_nothing_else) {
    struct paste_case {
        const char* what;
        int room;
        std::string text;
        std::string typed;  // the characters of the keys, in the code page
        bool refused;
    };
    // Refused means that some of the paste was lost, be it a control, a character outside the code
    // page or text past the room. In the second row the text's last ESC stands right before the
    // end marker's own, and dropping the first must not spoil the marker.
    const paste_case cases[] = {
        {"text that fits", 10,
         "a\xc3\xa9"
         "B",
         "a\x82"
         "B",
         false},
        {"controls and characters the code page lacks are lost", 10,
         "a\r\tb\xe2\x82\xac"
         "c\x1b",
         "abc", true},
        {"what goes past the room is lost", 3, "abcdef", "abc", true},
        {"a marker's beginning inside the text is text", 10, "x\x1b[20y", "x[20y", true},
        {"no room: nothing typed", 0, "ab", "", true},
    };
    for (const paste_case& c : cases) {
        // Fed a byte at a time, so that the end marker arrives in pieces.
        key_decoder decoder;
        decoder.set_paste_room(c.room);
        // The z after the end marker is ordinary typing. It must arrive even with no room for the
        // paste, which shows that the paste has ended and that the room limits pasted text alone.
        std::string bytes = "\x1b[200~" + c.text + "\x1b[201~z";
        for (std::size_t i = 0; i < bytes.size(); ++i)
            decoder.feed(bytes.substr(i, 1), 0);
        decoder.expire(1000);
        std::string typed;
        // Just the low byte is compared, the character in the code page; the scan codes of pasted
        // keys are left unchecked here.
        for (const key_stroke& k : keys_of(decoder))
            typed += static_cast<char>(k.word & 0xFF);
        EXPECT_EQ(typed, c.typed + "z") << c.what;
        EXPECT_EQ(decoder.take_refused_paste(), c.refused) << c.what;
        EXPECT_FALSE(decoder.take_refused_paste()) << "once for each paste";
    }
}

}  // namespace

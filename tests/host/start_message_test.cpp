// The inert form of start-up messages: printable text as it stands, every
// control and every byte outside well-formed UTF-8 as \xNN.
#include <gtest/gtest.h>

#include "platform/host/dos/services/start_message.h"

namespace {

TEST(inert_text, controls_and_broken_utf8_become_hex_and_printable_text_stays) {
    struct inert_case {
        std::string text;
        std::string shown;
    };
    const inert_case cases[] = {
        {"C=/home/ann: is not a directory", "C=/home/ann: is not a directory"},
        {"caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x93\x81",
         "caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x93\x81"},
        {std::string("\x00\x09\x0a\x1b\x1f\x7f", 6), "\\x00\\x09\\x0A\\x1B\\x1F\\x7F"},
        {"\xc2\x80\xc2\x9f\xc2\xa0", "\\xC2\\x80\\xC2\\x9F\xc2\xa0"},  // C1 in UTF-8; NBSP stays
        {"\x9b\x80\xff", "\\x9B\\x80\\xFF"},                           // raw C1, stray continuation
        {"\xc0\xaf \xe0\x80\xaf", "\\xC0\\xAF \\xE0\\x80\\xAF"},       // overlong forms
        {"\xed\xa0\x80", "\\xED\\xA0\\x80"},                           // a UTF-16 surrogate
        {"end \xe6\x97", "end \\xE6\\x97"},                            // cut short at the end
        {"\xe6\x97X", "\\xE6\\x97X"},                                  // cut short before ASCII
    };
    for (const inert_case& c : cases)
        EXPECT_EQ(host::inert_text(c.text), c.shown) << c.shown;
}

}  // namespace

// The line editor and the prompt windows, driven by key sequences on the
// test machine. A small driver takes the place of the main loop and runs
// one edit after the other, each from its default text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/core_state.h"
#include "core/screen_handover.h"
#include "panel/layout.h"
#include "scenario.h"
#include "screen/keyboard.h"
#include "screen/line_editor.h"
#include "screen/video.h"
#include "settings/settings_block.h"

namespace {

constexpr int prompt_column = 4;
constexpr int prompt_row = 10;
const char prompt[] = "Name > ";
// The prompt text is seven cells long, so the answer starts at column 4 + 7 = 11. The 7 has to
// follow any change to the length of prompt, because the cursor and text checks count from here.
constexpr int field = prompt_column + 7;

// Shift-JIS characters; the second has a backslash for its second byte.
const std::string a_kana = "\x82\xA0";
const std::string i_kana = "\x82\xA2";
const std::string hyo = "\x95\x5C";

// Selects the routine that run_case calls. The two confirm values differ only in the default they
// pass, 1 for yes and 0 for no.
enum class call { edit, prompt, confirm_yes, confirm_no, pause };

// One call with its keys and everything the test expects from it. The driver reads the routine,
// the initial text and the maximum; the test presses the keys and compares the rest.
struct edit_case {
    const char* what;
    call routine;
    // For the confirm cases this is the path put into the question, and an empty one stands for
    // C:\DIR. The prompt and pause cases don't pass it on.
    std::string initial;
    // Only edit_line receives this limit, counted in bytes; the value has no effect in the other
    // cases.
    int maximum;
    std::vector<uint16_t> keys;  // typed before the last key
    uint16_t last_key;           // Enter or Esc (any key for confirm)
    std::string text;            // the answer
    // Compared only for the edit cases, as an offset in bytes: after "A" and one double-byte
    // character it is 3.
    int cursor;                  // the cursor's offset in the field before the last key
    int beeps;                   // all beeps, the last key's included
    // The length of the text in bytes after Enter, -1 after Esc, 1 or 0 from a confirm, and the
    // key itself from the pause.
    int result;
};

// Turns each byte into one key, so a double-byte character arrives as two keys, lead byte first.
// The cast to uint8_t keeps bytes from 0x80 up positive; where char is signed, 0x82 would
// otherwise become 0xFF82.
std::vector<uint16_t> bytes(const std::string& s) {
    std::vector<uint16_t> keys;
    for (char c : s)
        keys.push_back(static_cast<uint8_t>(c));
    return keys;
}
// Appends typed bytes to a list of editing keys. A braced list can't be an operand, which is why
// the table spells out std::vector<uint16_t> on the left.
std::vector<uint16_t> operator+(std::vector<uint16_t> a, const std::vector<uint16_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The order of the cases matters: the test takes the insert cursor's shape from the first one,
// which therefore has to be an edit without Ins, and matches outcomes to cases by index. An
// example of the counts is the full field: E beeps at offset 4, Left goes to 3, Z beeps in
// overwrite mode, Left goes to 2 and Z beeps again, giving 3 beeps and offset 2. In the case of
// the cut, two bytes inserted into four make six against a limit of 5, so the last character goes
// whole and four bytes remain.
const std::vector<edit_case>& cases() {
    // Built once, on the first call, so the references that the driver and the test hold stay
    // valid throughout.
    static const std::vector<edit_case> table = {
        {"enter on an empty field", call::edit, "", 78, {}, key::enter, "", 0, 0, 0},
        {"the default grows at the cursor", call::edit, "ABC", 78, bytes("D"), key::enter, "ABCD", 4, 0, 4},
        {"insert in the middle",
         call::edit,
         "ABC",
         78,
         {key::left, key::left, 'X'},
         key::enter,
         "AXBC",
         2,
         0,
         4},
        {"overwrite",
         call::edit,
         "ABC",
         78,
         {key::left, key::left, key::ins, 'X', 'Y'},
         key::enter,
         "AXY",
         3,
         0,
         3},
        {"overwrite grows at the end",
         call::edit,
         "AB",
         78,
         {key::left, key::ins, 'X', 'Y'},
         key::enter,
         "AXY",
         3,
         0,
         3},
        {"esc empties the text", call::edit, "ABC", 78, bytes("D"), key::esc, "", 4, 1, -1},
        {"full: every printable key beeps, in both modes",
         call::edit,
         "ABCD",
         4,
         {'E', key::left, key::ins, 'Z', key::left, 'Z'},
         key::enter,
         "ABCD",
         2,
         3,
         4},
        {"refused keys",
         call::edit,
         "AB",
         78,
         {key::right, key::f1, 0x01, 0x09, 0x1A, key::left, key::left, key::left, key::backspace},
         key::enter,
         "AB",
         0,
         7,
         2},
        {"del at the end removes nothing", call::edit, "ABC", 78, {key::del}, key::enter, "ABC", 3, 0, 3},
        {"del in the middle",
         call::edit,
         "ABC",
         78,
         {key::left, key::left, key::del},
         key::enter,
         "AC",
         1,
         0,
         2},
        {"backspace", call::edit, "ABC", 78, {key::left, key::backspace}, key::enter, "AC", 1, 0, 2},
        {"a double-byte character typed", call::edit, "A", 78, bytes(a_kana), key::enter, "A" + a_kana, 3, 0,
         3},
        {"backspace takes both bytes",
         call::edit,
         "A" + a_kana,
         78,
         {key::backspace},
         key::enter,
         "A",
         1,
         0,
         1},
        {"left and right step over it",
         call::edit,
         a_kana + "B",
         78,
         {key::left, key::left, key::right},
         key::enter,
         a_kana + "B",
         2,
         0,
         3},
        {"del takes both bytes",
         call::edit,
         a_kana + "B",
         78,
         {key::left, key::left, key::del},
         key::enter,
         "B",
         0,
         0,
         1},
        {"one byte of room: no double-byte character", call::edit, "AB", 3, bytes(hyo), key::enter, "AB", 2,
         0, 2},
        {"one byte over a double-byte one",
         call::edit,
         a_kana + "B",
         78,
         {key::left, key::left, key::ins, 'X'},
         key::enter,
         "XB",
         1,
         0,
         2},
        {"double-byte over double-byte", call::edit, a_kana + i_kana, 78,
         std::vector<uint16_t>{key::left, key::left, key::ins} + bytes(hyo), key::enter, hyo + i_kana, 2, 0,
         4},
        {"double-byte over one-byte ones", call::edit, "ABC", 78,
         std::vector<uint16_t>{key::left, key::left, key::left, key::ins} + bytes(a_kana), key::enter,
         a_kana + "C", 2, 0, 3},
        {"double-byte over a one-byte and a double-byte one", call::edit, "A" + a_kana, 78,
         std::vector<uint16_t>{key::left, key::left, key::ins} + bytes(hyo), key::enter, hyo, 2, 0, 2},
        {"the cut never splits a character", call::edit, "AB" + a_kana, 5,
         std::vector<uint16_t>{key::left} + bytes(hyo), key::enter, "AB" + hyo, 4, 0, 4},
        {"a key with a zero low byte drops the waiting lead byte",
         call::edit,
         "A",
         78,
         {0x91, 0x1000, 'B'},
         key::enter,
         "AB",
         2,
         1,
         2},
        {"prompt window: esc beeps twice", call::prompt, "", 78, bytes("X"), key::esc, "", 1, 2, -1},
        {"prompt window: typed answer", call::prompt, "", 78, bytes("SUB"), key::enter, "SUB", 3, 0, 3},
        {"confirm: enter takes the default yes", call::confirm_yes, "", 0, {}, key::enter, "", 0, 0, 1},
        {"confirm: n is no, with a beep", call::confirm_yes, "", 0, {}, 'n', "", 0, 1, 0},
        {"confirm: enter with default no beeps", call::confirm_no, "", 0, {}, key::enter, "", 0, 1, 0},
        {"confirm: y is yes", call::confirm_no, "", 0, {}, 'y', "", 0, 0, 1},
        {"confirm: a long path is cut, the question stays whole",
         call::confirm_yes,
         "C:\\" + std::string(90, 'P'),
         0,
         {},
         'Y',
         "",
         0,
         0,
         1},
        {"the pause returns the key", call::pause, "", 0, {}, 'k', "", 0, 0, 'k'},
        {"the cursor is hidden again", call::edit, "", 78, bytes("Z"), key::enter, "Z", 1, 0, 1},
    };
    return table;
}

// What the driver leaves for the test after each call.
size_t next_case = 0;
struct outcome {
    std::string answer;
    int result;
};
// One entry for each finished call, at the same index as its case.
std::vector<outcome> outcomes;

void run_case(const edit_case& c) {
    char answer[124];
    int result = 0;
    // The filler isn't zero, so an answer that is left without its terminator runs on into tildes
    // and fails the comparison instead of looking complete.
    std::memset(answer, 0x7E, sizeof answer);
    // The extra byte copies the terminator. The longest initial text, the confirm path of 93
    // characters, still fits.
    std::memcpy(answer, c.initial.c_str(), c.initial.size() + 1);
    // Clears what the previous case left on the row; otherwise old text could stand behind a
    // shorter answer and spoil the check for two blanks after it.
    put_text(0, prompt_row, 0x07, spaces_of(80), 0);
    switch (c.routine) {
        case call::edit:
            result = edit_line(prompt, prompt_column, prompt_row, answer, c.maximum);
            break;
        case call::prompt:
            result = prompt_input(prompt);
            // The typed text is taken from input_line, all of which is copied, so answer must be
            // at least as large as that buffer.
            std::memcpy(answer, input_line, sizeof input_line);
            break;
        case call::confirm_yes:
        case call::confirm_no:
            // Here the initial text serves as the path, and the routine decides the default
            // answer.
            result = confirm("[Title]", "to ", c.initial.empty() ? "C:\\DIR" : c.initial.c_str(),
                             c.routine == call::confirm_yes ? 1 : 0);
            // A confirm yields no text, so the answer is emptied to match the empty string in the
            // table.
            answer[0] = '\0';
            break;
        case call::pause:
            result = wait_any_key();
            answer[0] = '\0';
            break;
    }
    outcomes.push_back({answer, result});
}

// Runs on the test machine while the test supplies the keys. Each routine waits inside run_case
// until its last key arrives, then the driver goes straight on to the next case.
void driver() {
    start_text_screen(0);
    while (next_case < cases().size()) {
        run_case(cases()[next_case]);
        // Counted up only after the outcome is stored. While a routine waits for keys, next_case
        // is therefore the index of its own case, which the test asserts before it presses
        // anything.
        ++next_case;
    }
    uint16_t extended = 0;
    uint16_t flags = 0;
    // The driver doesn't return after the last case but goes on polling the keyboard, while the
    // test makes its final checks.
    for (;;)
        (void)poll_key(extended, flags);
}

// Waiting after each key lets the program finish with it before the test reads the screen, the
// cursor or the beep count.
void press_and_wait(uint16_t key_code) {
    machine::press(key_code);
    machine::wait_idle();
}

// The question inside its window (68 cells from its first column), the
// cursor on the default's letter.
void expect_question(const edit_case& c) {
    std::string tail = c.routine == call::confirm_yes ? "  OK (y/n) ? Y" : "  OK (y/n) ? N";
    // The ending takes 14 of the 68 cells, so title and path share 54. "[Title] to " uses 11 of
    // them, which leaves 43 characters of a long path; C:\DIR fits uncut.
    std::string question =
        ("[Title] to " + (c.initial.empty() ? std::string("C:\\DIR") : c.initial)).substr(0, 68 - 14) + tail;
    // The window's place isn't assumed: whichever row holds the question gives the row and column
    // that the cursor must have.
    for (int row = 0; row < machine::rows(); ++row) {
        size_t at = machine::row_text(row).find(question);
        if (at == std::string::npos) continue;
        EXPECT_EQ(machine::cursor_row(), row);
        EXPECT_EQ(machine::cursor_column(), int(at + question.size()) - 1);
        return;
    }
    ADD_FAILURE() << "no question " << question;
}

TEST(line_editor, key_sequences_give_their_text_cursor_and_beeps) {
    run_scenario([](const scratch_directory& scratch) {
        machine::options o;
        o.drives = "C=" + scratch.make("c");
        o.start_directory = scratch.at("c");
        std::string error;
        ASSERT_TRUE(machine::power_on(o, error)) << error;
        machine::boot(driver);
        uint16_t insert_shape = 0;
        for (size_t i = 0; i < cases().size(); ++i) {
            const edit_case& c = cases()[i];
            SCOPED_TRACE(c.what);
            ASSERT_EQ(next_case, i);
            // Taken before the first key, so the difference at the end covers the whole case,
            // including the beep of the last key.
            int beeps = machine::beeps();
            for (uint16_t k : c.keys)
                press_and_wait(k);
            if (i == 0) insert_shape = machine::cursor_shape();
            if (c.routine == call::edit) {
                EXPECT_EQ(machine::cursor_column(), field + c.cursor);
                EXPECT_EQ(machine::cursor_row(), prompt_row);
                EXPECT_TRUE(machine::cursor_visible());
                // Ins toggles the mode, so an odd number of presses means overwrite. Cases without
                // Ins that follow an overwrite case also show that each edit starts in insert mode
                // again.
                bool overwrite = std::count(c.keys.begin(), c.keys.end(), key::ins) % 2 == 1;
                EXPECT_EQ(machine::cursor_shape() != insert_shape, overwrite);
                // The field shows the text and nothing after it.
                if (c.last_key == key::enter) {
                    // Left out for Esc, since the expected answer is then empty while the field
                    // still shows the typed text at this point.
                    EXPECT_EQ(machine::text_at(field, prompt_row, int(c.text.size()) + 2), c.text + "  ");
                }
            }
            if (c.routine == call::confirm_yes || c.routine == call::confirm_no) expect_question(c);
            if (c.routine == call::pause) {
                EXPECT_EQ(machine::console_output(), "Hit any Key ! ");
            }
            press_and_wait(c.last_key);
            // Has to stop the test on failure, because the next lines index outcomes[i].
            ASSERT_EQ(outcomes.size(), i + 1);
            EXPECT_EQ(outcomes[i].result, c.result);
            EXPECT_EQ(outcomes[i].answer, c.text);
            EXPECT_EQ(machine::beeps() - beeps, c.beeps);
        }
        EXPECT_EQ(next_case, cases().size());
        // The last case is an edit, during which the cursor was checked to be visible, so this
        // shows that leaving the edit hides it.
        EXPECT_FALSE(machine::cursor_visible());
    });
}

}  // namespace

// Reading TORV.CNF: numbers, texts, lines and fields, and the five sections.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "customiser/cnf_line.h"
#include "customiser/cnf_reader.h"
#include "customiser/cnf_values.h"
#include "tests/tables/cnf_number_cases.h"

namespace {

// A stream over text, as the customiser reads TORV.CNF.
class text_stream {
public:
    // Copies the text first, because fmemopen reads from the buffer it is given and does not keep
    // a copy: bytes must live, unmoved, as long as the stream does. The destructor closes the
    // stream before the members are destroyed, so the buffer outlives it.
    explicit text_stream(const std::string& text) : bytes(text) {
        file = fmemopen(bytes.data(), bytes.size(), "r");
        if (bytes.empty()) file = std::tmpfile();  // fmemopen refuses a size of 0
    }
    ~text_stream() { std::fclose(file); }
    std::FILE* get() const { return file; }

private:
    std::string bytes;
    std::FILE* file;
};

// Clears the record before reading, so a test sees only what this read stored and nothing from an
// earlier one.
cnf_status read_text(const std::string& text, cnf_settings& settings) {
    text_stream stream(text);
    settings = {};
    return read_cnf(stream.get(), settings);
}

// Collects one string for each successful read, so a line too long for the buffer shows up as
// several parts. Each part is copied out before the next read overwrites the buffer.
std::vector<std::string> parts_of(const std::string& text) {
    text_stream stream(text);
    std::vector<std::string> parts;
    char line[cnf_line_size];
    while (read_cnf_line(stream.get(), line))
        parts.emplace_back(line);
    return parts;
}

// The splitter gets a writable copy, and the fields become strings while that buffer still exists.
// The buffer starts as zeros, which supplies the ending NUL; the line must therefore be shorter
// than cnf_line_size, which nothing here checks.
std::vector<std::string> fields_of(std::string line) {
    char buffer[cnf_line_size] = {};
    std::memcpy(buffer, line.data(), line.size());
    char* fields[cnf_max_fields];
    int count = split_cnf_fields(buffer, fields);
    return std::vector<std::string>(fields, fields + count);
}

// The slot starts full of 'x', so a byte that cnf_text leaves unwritten shows in the comparison.
std::string slot_of(const char* field, int size) {
    std::string slot(size, 'x');
    cnf_text(field, slot.data(), size);
    return slot;
}

// Five sections, each value telling where it came from.
const std::string complete_cnf =
    "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16\n"
    "101,102,103,104,105,106,107,108,109,110,111,112,113,114,115,116,117,118\n"
    "L7,E7,L8,E8,L9,E9,L10,E10,L11,E11,L12,E12\n"
    "view,edit,binedit\n"
    "201,202,203,204,205,206,207,208,209,210,211\n";

// The table fixes the odd cases: "017" is decimal 17, not octal; "0X17" gives 0, as the capital X
// is no hexadecimal prefix and the decimal reading stops there. Values too large wrap to the width
// asked for: 70000 in 16 bits is 70000 - 65536 = 4464, and 257 in 8 bits is 1.
TEST(cnf_number, decimal_first_then_lower_case_hexadecimal) {
    for (const cnf_number_case& c : cnf_number_cases)
        EXPECT_EQ(cnf_number(c.field, c.bits), c.value) << '"' << c.field << "\" in " << c.bits << " bits";
}

TEST(cnf_text, kept_as_it_stands_cut_to_its_slot_and_filled_with_nul_bytes) {
    // The expected strings are built with an explicit length, since the NUL bytes at the end are
    // part of what is compared.
    EXPECT_EQ(slot_of(" *.C ", 6), std::string(" *.C \0", 6));
    EXPECT_EQ(slot_of("ABC", 6), std::string("ABC\0\0\0", 6));
    EXPECT_EQ(slot_of("", 4), std::string(4, '\0'));
    EXPECT_EQ(slot_of("TOOLONGLABEL", 6), std::string("TOOLO\0", 6));
    EXPECT_EQ(slot_of("ASMX", 4), std::string("ASM\0", 4));
    EXPECT_EQ(slot_of("verylongcommand", 9), std::string("verylong\0", 9));
    // A double-byte character that would not fit whole is left out whole.
    EXPECT_EQ(slot_of("AB\x82\xA0\x82\xA2", 6), std::string("AB\x82\xA0\0\0", 6));
    // One single byte and two pairs make 5 bytes, just what a slot of 6 holds beside its NUL, so
    // nothing is cut. With "AB" in front, the second pair would have needed the NUL's byte.
    EXPECT_EQ(slot_of("A\x82\xA0\x82\xA2", 6), std::string("A\x82\xA0\x82\xA2", 5) + '\0');
}

TEST(cnf_fields, split_at_commas_up_to_the_comment_and_taken_as_they_stand) {
    using fields = std::vector<std::string>;
    EXPECT_EQ(fields_of("a,b"), (fields{"a", "b"}));
    // An empty rest after the last comma is no field, while an empty field between two commas is
    // kept, so later values do not move up.
    EXPECT_EQ(fields_of("a,"), (fields{"a"}));
    EXPECT_EQ(fields_of("a,,b"), (fields{"a", "", "b"}));
    EXPECT_EQ(fields_of(","), (fields{""}));
    EXPECT_EQ(fields_of(" 1 , 2 "), (fields{" 1 ", " 2 "}));
    EXPECT_EQ(fields_of("   ; only blanks"), (fields{"   "}));
    EXPECT_EQ(fields_of("a;b,c"), (fields{"a"}));
    EXPECT_EQ(fields_of("a,;b"), (fields{"a"}));
    EXPECT_EQ(fields_of(" *.C ,C"), (fields{" *.C ", "C"}));
    // The second byte of a double-byte character is never a separator.
    EXPECT_EQ(fields_of("\x81,x,y"), (fields{"\x81,x", "y"}));
    // E0h is a lead byte and takes the first semicolon as its second byte; the next semicolon is a
    // real one and starts the comment, so y is lost.
    EXPECT_EQ(fields_of("\xE0;x;y"), (fields{"\xE0;x"}));
    EXPECT_EQ(fields_of("x\xFC"), (fields{"x\xFC"}));  // a lead byte at the very end
    // The most fields a line can give: each of 127 commas closes an empty field and the empty rest
    // does not count. The pointer array must have room for all of them.
    EXPECT_EQ(fields_of(std::string(127, ',')).size(), 127u);
}

TEST(cnf_lines, a_128_byte_buffer_splits_long_lines_and_cr_lf_is_one_line_end) {
    using parts = std::vector<std::string>;
    // The two lengths lie on either side of the limit: the buffer holds 127 characters and a NUL.
    // After 126 characters the line end is still taken in the same read; after 127 it is left over
    // and comes back as an empty line of its own.
    const std::string a126(126, 'a');
    const std::string a127(127, 'a');
    EXPECT_EQ(parts_of("one\ntwo\n"), (parts{"one", "two"}));
    EXPECT_EQ(parts_of("one\r\ntwo"), (parts{"one", "two"}));
    EXPECT_EQ(parts_of("\n\r\n"), (parts{"", ""}));
    EXPECT_EQ(parts_of("a\rb\n"), (parts{"a\rb"}));  // a CR alone is a character
    EXPECT_EQ(parts_of(a126 + "\n" + "x"), (parts{a126, "x"}));
    EXPECT_EQ(parts_of(a126 + "\r\n" + "x"), (parts{a126, "x"}));
    EXPECT_EQ(parts_of(a127 + "\n" + "x"), (parts{a127, "", "x"}));
    EXPECT_EQ(parts_of(a127 + "bb\n"), (parts{a127, "bb"}));
    EXPECT_EQ(parts_of("one\n\x1Atwo\n"), (parts{"one"}));  // 1Ah ends a text file
    EXPECT_EQ(parts_of("one\x1A\x1A"), (parts{"one"}));
}

// The numbers tell their place: palette values count from 1, attributes from 101 and options from
// 201, so a value stored in the wrong section or one slot off is seen.
TEST(cnf_reader, fills_the_five_sections_in_order) {
    cnf_settings s;
    ASSERT_EQ(read_text(complete_cnf, s), cnf_status::complete);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(s.palette[i], i + 1);
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(s.attributes[i], 101 + i);
    // Labels and masks alternate in the file but go to two arrays: the pair at index k carries the
    // number 7 + k, so the last one, k = 5, is L12 and E12.
    for (int k = 0; k < 6; ++k) {
        EXPECT_STREQ(s.key_labels[k], ("L" + std::to_string(7 + k)).c_str());
        EXPECT_STREQ(s.mask_ext[k], ("E" + std::to_string(7 + k)).c_str());
    }
    EXPECT_STREQ(s.tools[0], "view");
    EXPECT_STREQ(s.tools[1], "edit");
    EXPECT_STREQ(s.tools[2], "binedit");
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(s.options[i], 201 + i);
}

TEST(cnf_reader, spreading_values_over_lines_with_comments_and_empty_lines_changes_nothing) {
    // Breaks sections in awkward places: between a label and its mask, after a comment on a data
    // line, and with no line end after the last value.
    const std::string spread =
        "; palette\r\n"
        "1,2,3,4,5,6,7,8\r\n"
        "\r\n"
        "; more palette\r\n"
        "9,10,11,12,13,14,15,16\r\n"
        "101,102,103,104,105,106,107,108,109 ; a comment after the data\r\n"
        "\r\n"
        "110,111,112,113,114,115,116,117,118\r\n"
        "L7,E7,L8,E8,L9\r\n"
        ";the pair of F9 goes on on the next data line\r\n"
        "E9,L10,E10,L11,E11,L12,E12\r\n"
        "view\r\nedit\r\nbinedit\r\n"
        "201,202,203,204,205,206,207,208,209,210,211";
    cnf_settings one_line, spread_out;
    ASSERT_EQ(read_text(complete_cnf, one_line), cnf_status::complete);
    ASSERT_EQ(read_text(spread, spread_out), cnf_status::complete);
    // Compares the whole records, so the bytes behind the end of each text must agree too, not
    // just the texts.
    EXPECT_EQ(std::memcmp(&one_line, &spread_out, sizeof one_line), 0);
}

TEST(cnf_reader, surplus_fields_are_ignored_and_each_section_starts_on_a_new_line) {
    cnf_settings s;
    ASSERT_EQ(read_text("1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,99,98\n"
                        "101,102,103,104,105,106,107,108,109,110,111,112,113,114,115,116,117,118\n"
                        "L7,E7,L8,E8,L9,E9,L10,E10,L11,E11,L12,E12,surplus\n"
                        "view,edit,binedit,surplus\n"
                        "201,202,203,204,205,206,207,208,209,210,211,212\n"
                        "this line is never read\n",
                        s),
              cnf_status::complete);
    EXPECT_EQ(s.palette[15], 16);
    EXPECT_EQ(s.attributes[0], 101);  // not 99
    EXPECT_STREQ(s.key_labels[0], "L7");
    EXPECT_STREQ(s.tools[0], "view");
    EXPECT_EQ(s.options[10], 211);
}

TEST(cnf_reader, a_file_that_ends_before_the_last_section_is_complete_is_reported) {
    // Cut the complete file after every data line and in the middle of the
    // last one.
    std::vector<std::string> cuts = {"", "; only a comment\n\n"};
    // Each cut ends just after a line end, which gives the first line, the first two and so on;
    // the fifth cut is the complete file and is taken off again below.
    for (size_t end = complete_cnf.find('\n'); end != std::string::npos;
         end = complete_cnf.find('\n', end + 1))
        cuts.push_back(complete_cnf.substr(0, end + 1));
    cuts.pop_back();  // the whole file
    // Drops the last five characters, ",211" and the line end, which leaves the last section one
    // value short.
    cuts.push_back(complete_cnf.substr(0, complete_cnf.size() - 5));
    for (const std::string& cut : cuts) {
        cnf_settings s;
        EXPECT_EQ(read_text(cut, s), cnf_status::ended_early) << cut;
    }
}

TEST(cnf_reader, a_read_error_is_not_taken_for_the_end_of_the_file) {
    std::FILE* write_only = std::tmpfile();
    ASSERT_NE(write_only, nullptr);
    // The second stream has its own descriptor from dup, so each stream can be closed by itself.
    // It is open for writing only, so a read sets its error flag rather than reaching the end of
    // the file.
    std::FILE* unreadable = fdopen(dup(fileno(write_only)), "w");  // reading it fails
    ASSERT_NE(unreadable, nullptr);
    cnf_settings s = {};
    EXPECT_EQ(read_cnf(unreadable, s), cnf_status::read_failed);
    std::fclose(unreadable);
    std::fclose(write_only);
}

// Random bytes and random mixes of the separators: the reader must end,
// never write outside its record, and leave every text slot ended by NUL.
TEST(cnf_reader, random_input_never_overruns_and_always_ends) {
    // The fixed seed gives the same inputs on every run, so a failing round can be repeated.
    std::mt19937 random(4711);
    // Comma and semicolon stand in it twice to come up more often; the lead bytes let a separator
    // fall in second place, and 1Ah ends the text early.
    const std::string alphabet = ",;,;\n\r\x1A\x81\xE0\xFC 0x19-aZ";
    for (int round = 0; round < 3000; ++round) {
        std::string text(random() % 2000, '\0');
        for (char& c : text)
            c = round % 2 == 0 ? static_cast<char>(random()) : alphabet[random() % alphabet.size()];
        cnf_settings s;
        cnf_status status = read_text(text, s);
        // Whether a random text is complete is left open; a stream over memory just must not
        // report a read error.
        EXPECT_NE(status, cnf_status::read_failed);
        // Holds for slots that the input never reached as well, because read_text cleared the
        // record beforehand.
        for (const auto& label : s.key_labels)
            EXPECT_EQ(label[cnf_label_size - 1], '\0');
        for (const auto& mask : s.mask_ext)
            EXPECT_EQ(mask[cnf_mask_size - 1], '\0');
        for (const auto& tool : s.tools)
            EXPECT_EQ(tool[cnf_tool_size - 1], '\0');
    }
}

}  // namespace

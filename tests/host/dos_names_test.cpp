// DOS names of host files: the alias table, the code pages, wild cards, and
// names resolving back to their host files.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <set>

#include "case_name.h"
#include "dos_fixture.h"
#include "platform/host/dos/naming/code_page.h"
#include "platform/host/dos/naming/directory_listing.h"
#include "platform/host/dos/naming/dos_name.h"

namespace {

using namespace dos_test;
using host::dos::make_listing;

std::map<std::string, std::string> aliases(std::vector<std::string> host_names) {
    auto listing = make_listing(host_names);
    std::map<std::string, std::string> out;
    for (const auto& e : listing.entries)
        out[std::string(listing.host_name(e))] = std::string(listing.dos_name(e).view());
    return out;
}

struct alias_case {
    const char* what;
    int code_page;
    std::vector<std::string> host_names;
    std::vector<std::string> dos_names;  // in the order of host_names
};

void PrintTo(const alias_case& c, std::ostream* out) {
    *out << c.what;
}

class alias_table : public ::testing::TestWithParam<alias_case> {
protected:
    void TearDown() override {
        std::string error;
        host::dos::select_code_page(437, error);
    }
};

bool all_ascii(const std::vector<std::string>& names) {
    return std::all_of(names.begin(), names.end(), [](const std::string& name) {
        return std::all_of(name.begin(), name.end(), [](char c) { return static_cast<uint8_t>(c) < 0x80; });
    });
}

// ASCII names are the same bytes on either machine, and alias the same on
// the double-byte one too.
TEST_P(alias_table, gives_each_host_name_its_dos_name) {
    const alias_case& c = GetParam();
    std::vector<int> code_pages{c.code_page};
    if (c.code_page == 437 && all_ascii(c.host_names)) code_pages.push_back(932);
    for (int code_page : code_pages) {
        std::string error;
        ASSERT_TRUE(host::dos::select_code_page(code_page, error)) << error;
        auto got = aliases(c.host_names);
        for (std::size_t i = 0; i < c.host_names.size(); ++i)
            EXPECT_EQ(got[c.host_names[i]], c.dos_names[i])
                << "host name " << c.host_names[i] << ", code page " << code_page;
    }
}

std::vector<std::string> numbered(const char* format, int count) {
    std::vector<std::string> out;
    for (int i = 1; i <= count; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, format, i);
        out.push_back(name);
    }
    return out;
}

std::vector<std::string> joined(std::vector<std::string> first, const std::vector<std::string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

INSTANTIATE_TEST_SUITE_P(
    cases, alias_table,
    ::testing::Values(
        alias_case{"plain 8.3 names upper-cased",
                   437,
                   {"readme.txt", "MAKEFILE", "a.b"},
                   {"README.TXT", "MAKEFILE", "A.B"}},
        // Names that differ only in case: the first in host order keeps it.
        alias_case{"names that differ only in case",
                   437,
                   {"README.TXT", "ReadMe.Txt", "readme.txt"},
                   {"README.TXT", "README~1.TXT", "README~2.TXT"}},
        alias_case{"a long name", 437, {"a long file name.text"}, {"ALONGF~1.TEX"}},
        // The longest base and extension, one byte more of each, and the
        // bytes next to a and z, which keep their case.
        alias_case{"the edges of 8.3 and of the letters",
                   437,
                   {"abcdefgh.txt", "abcdefghi", "a.abcd", "`az{.@z}", "AZaz09.zZ"},
                   {"ABCDEFGH.TXT", "ABCDEF~1", "A~1.ABC", "`AZ{.@Z}", "AZAZ09.ZZ"}},
        alias_case{"several dots", 437, {"archive.tar.gz"}, {"ARCHIV~1.GZ"}},
        alias_case{"leading dots", 437, {".bashrc", "...."}, {"BASHRC~1", "_~1"}},
        alias_case{"characters DOS does not allow",
                   437,
                   {"a+b=c.txt", "a b.c", "tab\there"},
                   {"A_B_C~1.TXT", "AB~1.C", "TAB_HE~1"}},
        alias_case{"a trailing dot and a device name", 437, {"foo.", "con"}, {"FOO~1", "CON~1"}},
        alias_case{"device names, which DOS would open as the device",
                   437,
                   {"prn.txt", "AUX", "nul.c", "com1", "LPT9.DOC", "clock$", "com0", "lpt10", "console"},
                   {"PRN~1.TXT", "AUX~1", "NUL~1.C", "COM1~1", "LPT9~1.DOC", "CLOCK$~1", "COM0", "LPT10",
                    "CONSOLE"}},
        // An alias never takes a name that a file really has.
        alias_case{"an alias never takes a real name",
                   437,
                   {"LONGFI~1.TXT", "longfilename.txt"},
                   {"LONGFI~1.TXT", "LONGFI~2.TXT"}},
        alias_case{"ten long names numbered",
                   437,
                   numbered("file name %02d.txt", 10),
                   {"FILENA~1.TXT", "FILENA~2.TXT", "FILENA~3.TXT", "FILENA~4.TXT", "FILENA~5.TXT",
                    "FILENA~6.TXT", "FILENA~7.TXT", "FILENA~8.TXT", "FILENA~9.TXT", "FILEN~10.TXT"}},
        // Code page 437: what it has is shown, but never a byte the path
        // routines would take for a double-byte lead byte.
        alias_case{"code page 437 accents",
                   437,
                   {"ni\xC3\xB1o.txt", "caf\xC3\xA9.txt", "\xC3\x84pfel.txt"},
                   {"NI\xA5O.TXT", "CAF_~1.TXT", "_PFEL~1.TXT"}},
        alias_case{"code page 437 Japanese and a bad byte",
                   437,
                   {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt", "bad\xFF.txt"},
                   {"___~1.TXT", "BAD_~1.TXT"}},
        // Code page 932: Shift-JIS names as they stand, aliases cut between
        // characters, a yen sign never turned into a backslash.
        alias_case{"code page 932 Shift-JIS names",
                   932,
                   {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt", "\xE8\xA1\xA8.txt",
                    "\xEF\xBD\xB6\xEF\xBE\x80\xEF\xBD\xB6\xEF\xBE\x85.txt"},
                   {"\x93\xFA\x96\x7B\x8C\xEA.TXT", "\x95\x5C.TXT", "\xB6\xC0\xB6\xC5.TXT"}},
        alias_case{"code page 932 long Shift-JIS name and a yen sign",
                   932,
                   {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3"
                    "\x83\xAB.txt",
                    "a\xC2\xA5"
                    "b.txt"},
                   {"\x93\xFA\x96\x7B\x8C\xEA~1.TXT", "A_B~1.TXT"}},
        alias_case{"ASCII dots, blanks and case",
                   437,
                   {"...dots..and.more.txt", "a.b.c.d", ".hidden", "name.", "na me.t x t", "UPPER lower.MiX"},
                   {"DOTSAN~1.TXT", "ABC~1.D", "HIDDEN~1", "NAME~1", "NAME~1.TXT", "UPPERL~1.MIX"}},
        alias_case{
            "ASCII controls, characters DOS refuses, a tilde and a device",
            437,
            {"tab\tand\x7F"
             "del.txt",
             "forbid\"*+,:;<=>?[\\]|.txt", "~tilde~.t~t", "back\\slash.t\\t", "12345678901", "con.txt"},
            {"TAB_AN~1.TXT", "FORBID~1.TXT", "~TILDE~.T~T", "BACK_S~1.T_T", "123456~1", "CON~1.TXT"}},
        // Bytes beyond ASCII: an upper-case form in the code page, or "_"
        // where the byte would be a lead byte or has no character.
        alias_case{"high bytes on code page 437",
                   437,
                   {"caf\xC3\xA9 au lait.txt", "\xFF\xFE bad.txt",
                    "\xC3\xB1"
                    "andu long name.txt",
                    "\xC3\xBC long.txt", "\xC3\xA9 long name.txt"},
                   {"CAF_AU~1.TXT", "__BAD~1.TXT",
                    "\xA5"
                    "ANDUL~1.TXT",
                    "_LONG~1.TXT", "_LONGN~1.TXT"}},
        alias_case{"high bytes on code page 932",
                   932,
                   {"caf\xC3\xA9 au lait.txt", "\xFF\xFE bad.txt",
                    "\xC3\xB1"
                    "andu long name.txt"},
                   {"CAF_AU~1.TXT", "__BAD~1.TXT", "_ANDUL~1.TXT"}},
        // Lead bytes: a double-byte character stays whole in an alias part,
        // its second byte never taken for a character of its own.
        alias_case{"code page 932 lead bytes in base and extension",
                   932,
                   {"a\xE8\xA1\xA8"
                    "b\xE8\xA1\xA8"
                    "c\xE8\xA1\xA8"
                    "d.txt",
                    "ab\xE8\xA1\xA8"
                    "cdefgh.\xE8\xA1\xA8\xE8\xA1\xA8",
                    "\xEF\xBD\xB6\xEF\xBE\x80\xEF\xBD\xB6\xEF\xBE\x85 long name.txt"},
                   {"A\x95\x5C"
                    "B\x95\x5C~1.TXT",
                    "AB\x95\x5C"
                    "CD~1.\x95\x5C",
                    "\xB6\xC0\xB6\xC5LO~1.TXT"}},
        alias_case{"Japanese names on code page 437",
                   437,
                   {"a\xE8\xA1\xA8"
                    "b\xE8\xA1\xA8"
                    "c\xE8\xA1\xA8"
                    "d.txt",
                    "ab\xE8\xA1\xA8"
                    "cdefgh.\xE8\xA1\xA8\xE8\xA1\xA8"},
                   {"A_B_C_~1.TXT", "AB_CDE~1.__"}},
        // Two stems whose aliases show the same five characters from ~10 on.
        alias_case{
            "stems that meet from the tenth alias on",
            437,
            joined(numbered("abcde1 %02d.txt", 11), numbered("abcde2 %02d.txt", 11)),
            {"ABCDE1~1.TXT", "ABCDE1~2.TXT", "ABCDE1~3.TXT", "ABCDE1~4.TXT", "ABCDE1~5.TXT", "ABCDE1~6.TXT",
             "ABCDE1~7.TXT", "ABCDE1~8.TXT", "ABCDE1~9.TXT", "ABCDE~10.TXT", "ABCDE~11.TXT", "ABCDE2~1.TXT",
             "ABCDE2~2.TXT", "ABCDE2~3.TXT", "ABCDE2~4.TXT", "ABCDE2~5.TXT", "ABCDE2~6.TXT", "ABCDE2~7.TXT",
             "ABCDE2~8.TXT", "ABCDE2~9.TXT", "ABCDE~12.TXT", "ABCDE~13.TXT"}}),
    named_by_what());

TEST(alias_table_order, does_not_depend_on_the_order_the_host_lists_names) {
    std::vector<std::string> names = numbered("Report %d of the year.doc", 40);
    names.push_back("REPORT~1.DOC");
    names.push_back("report~1.doc");
    auto first = aliases(names);
    std::mt19937 random(7);
    std::shuffle(names.begin(), names.end(), random);
    EXPECT_EQ(aliases(names), first);
    std::set<std::string> unique;
    for (const auto& [host_name, dos_name] : first)
        EXPECT_TRUE(unique.insert(dos_name).second) << dos_name;
}

// Three stems alike in their first four characters: from ~10 on each one's
// aliases are the others' (ABCD~150.TXT a real name among them), so each
// stem's numbers run on past those the stems before it gave.
TEST(alias_table_runs, a_stem_takes_numbers_past_the_runs_other_stems_gave) {
    std::vector<std::string> names{"ABCD~150.TXT"};
    for (const char* format : {"abcde1 %03d.txt", "abcde2 %03d.txt", "abcde3 %03d.txt"}) {
        std::vector<std::string> stem = numbered(format, 120);
        names.insert(names.end(), stem.begin(), stem.end());
    }
    std::mt19937 random(11);
    std::shuffle(names.begin(), names.end(), random);
    auto got = aliases(names);
    const std::pair<const char*, const char*> expected[] = {
        {"ABCD~150.TXT", "ABCD~150.TXT"},   {"abcde1 009.txt", "ABCDE1~9.TXT"},
        {"abcde1 010.txt", "ABCDE~10.TXT"}, {"abcde1 120.txt", "ABCD~120.TXT"},
        {"abcde2 009.txt", "ABCDE2~9.TXT"}, {"abcde2 010.txt", "ABCD~121.TXT"},
        {"abcde2 038.txt", "ABCD~149.TXT"}, {"abcde2 039.txt", "ABCD~151.TXT"},
        {"abcde2 120.txt", "ABCD~232.TXT"}, {"abcde3 010.txt", "ABCD~233.TXT"},
        {"abcde3 120.txt", "ABCD~343.TXT"},
    };
    for (const auto& [host_name, dos_name] : expected)
        EXPECT_EQ(got[host_name], dos_name) << host_name;
    std::set<std::string> unique;
    for (const auto& [host_name, dos_name] : got)
        EXPECT_TRUE(unique.insert(dos_name).second) << dos_name << " twice";
    EXPECT_EQ(unique.size(), names.size());
}

TEST(code_page_437, every_byte_crosses_to_unicode_and_back) {
    for (int b = 1; b < 256; ++b) {
        uint8_t back = 0;
        char32_t c = host::dos::cp437_to_unicode(static_cast<uint8_t>(b));
        if (b < 0x20 || b == 0x7F) {
            EXPECT_GE(c, 0x80u) << "byte " << b << " is a glyph";
        }
        ASSERT_TRUE(host::dos::unicode_to_cp437(c, back)) << "byte " << b;
        EXPECT_EQ(back, b);
    }
    EXPECT_EQ(host::dos::cp437_to_unicode(0x01), U'\u263A');
    EXPECT_EQ(host::dos::cp437_to_unicode(0x7F), U'\u2302');
    EXPECT_EQ(host::dos::cp437_to_unicode(0xE1), U'\u00DF');
    uint8_t byte;
    EXPECT_FALSE(host::dos::unicode_to_cp437(U'\t', byte));
    EXPECT_FALSE(host::dos::unicode_to_cp437(U'\u65E5', byte));
}

TEST(code_page_932, crosses_only_what_comes_back_unchanged) {
    std::string error;
    ASSERT_TRUE(host::dos::select_code_page(932, error)) << error;
    std::string host_name;
    EXPECT_TRUE(host::dos::dos_name_to_host("\x95\x5C.TXT", host_name));
    EXPECT_EQ(host_name, "\xE8\xA1\xA8.TXT");
    // 8790h and 81E0h are one character in Unicode; only one comes back.
    EXPECT_FALSE(host::dos::dos_name_to_host("\x87\x90", host_name));
    EXPECT_FALSE(host::dos::dos_name_to_host("\x95", host_name));  // a lead byte alone
    ASSERT_TRUE(host::dos::select_code_page(437, error));
    EXPECT_FALSE(host::dos::select_code_page(850, error));
}

struct wild_case {
    const char* pattern;
    const char* name;
    bool matches;
};

TEST(wild_cards, match_the_dos_way) {
    const wild_case cases[] = {
        {"*.*", "README.TXT", true},  {"*.*", "README", true},
        {"*", "README", true},        {"*", "README.TXT", false},
        {"NAME.*", "NAME", true},     {"NAME.*", "NAME.C", true},
        {"A?.TXT", "AB.TXT", true},   {"A?.TXT", "A.TXT", true},
        {"A?.TXT", "ABC.TXT", false}, {"*.C", "MAIN.C", true},
        {"*.C", "MAIN.CPP", false},   {"A*B.TXT", "AXYZ.TXT", true},
        {"*.HTML", "PAGE.HTM", true}, {"readme.txt", "README.TXT", true},
        {"*.*", "..", true},          {"*.", "README", true},
        {"*.", "README.TXT", false},
    };
    for (const wild_case& c : cases) {
        char pattern[host::dos::fcb_length];
        char name[host::dos::fcb_length];
        ASSERT_TRUE(host::dos::fcb_pattern(c.pattern, pattern)) << c.pattern;
        host::dos::fcb_form(c.name, name);
        EXPECT_EQ(host::dos::fcb_match(pattern, name), c.matches) << c.pattern << " against " << c.name;
    }
    char pattern[host::dos::fcb_length];
    EXPECT_FALSE(host::dos::fcb_pattern("A|B", pattern));
    EXPECT_FALSE(host::dos::fcb_pattern("A.B.C", pattern));
}

class names_on_disk : public sandbox {};

TEST_F(names_on_disk, aliases_and_upper_cased_names_lead_back_to_the_host_file) {
    fs::path c = dir("c");
    write_host_file(c / "My Long Document.txt", "long");
    write_host_file(c / "readme.txt", "lower");
    write_host_file(c / "README.TXT", "upper");
    start("C=c");
    auto found = names_of(find_all("C:\\*.*", 0));
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"MYLONG~1.TXT", "README.TXT", "README~1.TXT"}));
    // The same aliases on every find.
    auto again = names_of(find_all("C:\\*.*", 0));
    std::sort(again.begin(), again.end());
    EXPECT_EQ(again, found);

    struct expected {
        const char* dos_path;
        const char* content;
    };
    for (const expected& e : {expected{"C:\\MYLONG~1.TXT", "long"}, expected{"c:\\mylong~1.txt", "long"},
                              expected{"C:\\README.TXT", "upper"}, expected{"C:\\readme~1.txt", "lower"}}) {
        dos_result h = dos_open(e.dos_path, 0);
        ASSERT_FALSE(h.carry) << e.dos_path;
        char buffer[16] = {};
        dos_result n = dos_read(h.ax, buffer, sizeof buffer);
        EXPECT_EQ(std::string(buffer, n.ax), e.content) << e.dos_path;
        EXPECT_FALSE(dos_close(h.ax).carry);
    }
}

TEST_F(names_on_disk, double_byte_names_with_a_backslash_second_byte_are_one_component) {
    setenv("TORV_CODEPAGE", "932", 1);
    fs::path c = dir("c");
    fs::create_directories(c / "\xE8\xA1\xA8");  // second byte 5Ch in Shift-JIS
    write_host_file(c / "\xE8\xA1\xA8" / "data.txt", "x");
    start("C=c");
    EXPECT_FALSE(dos_change_dir("C:\\\x95\x5C").carry);
    char cwd[64];
    ASSERT_FALSE(dos_get_current_dir(3, cwd).carry);
    EXPECT_STREQ(cwd, "\x95\x5C");
    EXPECT_EQ(names_of(find_all("C:\\\x95\x5C\\*.TXT", 0)), std::vector<std::string>{"DATA.TXT"});
    // A new double-byte name lands on the host in UTF-8.
    dos_result h = dos_create("C:\\\x93\xFA.TXT", 0);
    ASSERT_FALSE(h.carry);
    EXPECT_FALSE(dos_close(h.ax).carry);
    EXPECT_TRUE(fs::exists(c / "\xE6\x97\xA5.txt"));
    const uint8_t* dbcs = dos_get_dbcs_table();
    EXPECT_EQ(dbcs[0], 0x81);
    EXPECT_EQ(dbcs[1], 0x9F);
}

TEST_F(names_on_disk, new_names_are_lower_case_unless_the_drive_keeps_upper_case) {
    start("C=c;D=d,upper");
    for (const char* path : {"C:\\NEW.TXT", "D:\\NEW.TXT"}) {
        dos_result h = dos_create(path, 0);
        ASSERT_FALSE(h.carry) << path;
        EXPECT_FALSE(dos_close(h.ax).carry);
    }
    EXPECT_FALSE(dos_make_dir("C:\\SUBDIR").carry);
    EXPECT_TRUE(fs::is_regular_file(root / "c" / "new.txt"));
    EXPECT_TRUE(fs::is_directory(root / "c" / "subdir"));
    EXPECT_TRUE(fs::is_regular_file(root / "d" / "NEW.TXT"));
    EXPECT_EQ(names_of(find_all("C:\\NEW.TXT", 0)), std::vector<std::string>{"NEW.TXT"});
}

// A first listing is in host-name byte order, whatever order the names came
// in: names that share their first eight bytes or more, names shorter than
// that, and bytes above 7Fh (which order after ASCII); names that all start
// alike and differ in few kinds of bytes (digits), one of them no more than
// the start they share; names alike in their first dozen bytes after it;
// names of a few kinds of bytes, hundreds of them alike in their first
// bytes after the start and more alike after those.
TEST(first_listing, lists_the_names_in_host_name_byte_order) {
    std::mt19937 random(7);
    const std::vector<std::string> parts[] = {
        {"a", "b", "abcdefgh", "\xC3\xA9", ".", "~1", "\xE6\x97\xA5", "0"},
        {"0", "1", "9", "5"},
        {"0", "9", ".txt", "\x01", "\xFF", "zz"},
        {"0", "1", ".dat", "0000"},
    };
    const std::string starts[] = {"", "file0", "same start 0123456789", "e"};
    for (std::size_t set = 0; set < std::size(parts); ++set) {
        std::set<std::string> unique{starts[set] + parts[set][0]};
        if (!starts[set].empty()) unique.insert(starts[set]);
        while (unique.size() < 3000) {
            std::string name = starts[set];
            for (int count = 1 + static_cast<int>(random() % 6); count > 0; --count)
                name += parts[set][random() % parts[set].size()];
            unique.insert(name);
        }
        std::vector<std::string> names(unique.begin(), unique.end());
        std::shuffle(names.begin(), names.end(), random);
        auto listing = make_listing(names);
        std::vector<std::string> listed;
        for (const auto& e : listing.entries)
            listed.emplace_back(listing.host_name(e));
        EXPECT_EQ(listed, std::vector<std::string>(unique.begin(), unique.end()))
            << "names starting " << starts[set];
    }
}

// Names of one length, so that none ends where a run of names alike in
// their first bytes is packed again: every byte after those must still
// count. Three kinds of byte far apart take seven bits a place, so a
// number holds three places and each run of a number holds 81 names.
TEST(first_listing, orders_runs_alike_in_their_first_bytes_by_every_byte_after) {
    std::vector<std::string> names{""};
    for (int place = 0; place < 7; ++place) {
        std::vector<std::string> longer;
        for (const std::string& name : names)
            for (char c : {'0', '5', 'z'})
                longer.push_back(name + c);
        names = longer;
    }
    for (std::string& name : names)
        name.insert(0, "e");
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    std::shuffle(names.begin(), names.end(), std::mt19937(5));
    auto listing = make_listing(names);
    std::vector<std::string> listed;
    for (const auto& e : listing.entries)
        listed.emplace_back(listing.host_name(e));
    EXPECT_EQ(listed, sorted);
}

// The content of a file as DOS reads it by name; nullopt when it does not
// open.
std::optional<std::string> dos_content(const std::string& dos_path) {
    dos_result h = dos_open(dos_path.c_str(), 0);
    if (h.carry) return std::nullopt;
    char buffer[64] = {};
    dos_result n = dos_read(h.ax, buffer, sizeof buffer);
    EXPECT_FALSE(dos_close(h.ax).carry);
    return std::string(buffer, n.carry ? 0 : n.ax);
}

struct host_change {
    std::vector<std::string> added;
    std::vector<std::string> removed;
};

TEST_F(names_on_disk, an_alias_keeps_naming_its_host_file_whatever_the_directory_does) {
    const host_change changes[] = {
        {{"report a.txt", "report b.txt", "report c.txt"}, {}},
        {{"report 0.txt"}, {}},                   // before the others
        {{"report bb.txt", "report z.txt"}, {}},  // between and after
        {{}, {"report b.txt"}},                   // removed
        {{"report d.txt"}, {}},                   // new after a removal
        {{"report b.txt"}, {}},                   // back again
        {{"REPORT A.TXT", "Readme.txt"}, {}},     // differing only in case
        {{"README.TXT", "REPORT~1.TXT"}, {"report a.txt"}},
    };
    fs::path c = dir("c");
    start("C=c");
    std::map<std::string, std::string> given;  // every alias of the run and its host name
    std::set<std::string> present;
    for (const host_change& change : changes) {
        // Each file holds its own host name.
        for (const std::string& name : change.added) {
            write_host_file(c / name, name);
            present.insert(name);
        }
        for (const std::string& name : change.removed) {
            fs::remove(c / name);
            present.erase(name);
        }
        std::vector<std::string> listed = names_of(find_all("C:\\*.*", 0));
        EXPECT_EQ(listed.size(), present.size());
        for (const std::string& dos_name : listed) {
            std::optional<std::string> host_name = dos_content("C:\\" + dos_name);
            ASSERT_TRUE(host_name) << dos_name;
            auto [it, first_time] = given.try_emplace(dos_name, *host_name);
            EXPECT_EQ(it->second, *host_name) << dos_name << " now names another file";
        }
        for (const auto& [dos_name, host_name] : given) {
            std::optional<std::string> content = dos_content("C:\\" + dos_name);
            if (present.count(host_name)) {
                EXPECT_EQ(content, host_name) << dos_name;
            } else {
                EXPECT_EQ(content, std::nullopt) << dos_name << " of a removed file opens " << *content;
            }
        }
    }
    // The first listing numbered in host-name order.
    EXPECT_EQ(given["REPORT~1.TXT"], "report a.txt");
    EXPECT_EQ(given["REPORT~2.TXT"], "report b.txt");
    EXPECT_EQ(given["REPORT~3.TXT"], "report c.txt");
    EXPECT_EQ(given["README.TXT"], "Readme.txt");
}

TEST_F(names_on_disk, a_directory_keeps_its_aliases_when_renamed_or_reached_through_another_drive) {
    fs::path c = dir("c");
    fs::create_directories(c / "long dir");
    write_host_file(c / "long dir" / "report a.txt", "a");
    write_host_file(c / "long dir" / "report b.txt", "b");
    start("C=c;D=c/long dir");
    ASSERT_EQ(names_of(find_all("C:\\LONGDI~1\\*.*", 0)),
              (std::vector<std::string>{"REPORT~1.TXT", "REPORT~2.TXT"}));
    fs::rename(c / "long dir", c / "the same dir");
    write_host_file(c / "the same dir" / "report 0.txt", "0");
    EXPECT_EQ(dos_content("C:\\THESAM~1\\REPORT~1.TXT"), "a");
    EXPECT_EQ(dos_content("C:\\THESAM~1\\REPORT~2.TXT"), "b");
    EXPECT_EQ(dos_content("C:\\THESAM~1\\REPORT~3.TXT"), "0");
    // D: was mapped to the directory's old path, which is gone now.
    fs::create_directories(c / "long dir");
    fs::rename(c / "the same dir" / "report b.txt", c / "long dir" / "report b.txt");
    EXPECT_EQ(dos_content("D:\\REPORT~1.TXT"), "b") << "another directory at the old path numbers afresh";
}

TEST_F(names_on_disk, deleting_two_aliases_removes_those_two_files_when_a_name_came_between) {
    fs::path c = dir("c");
    write_host_file(c / "report a.txt", "1");
    write_host_file(c / "report b.txt", "22");
    write_host_file(c / "report c.txt", "333");
    start("C=c");
    auto listed = find_all("C:\\*.*", 0);
    ASSERT_EQ(names_of(listed), (std::vector<std::string>{"REPORT~1.TXT", "REPORT~2.TXT", "REPORT~3.TXT"}));
    EXPECT_EQ(listed[1].size, 2u);
    EXPECT_FALSE(dos_delete("C:\\REPORT~1.TXT").carry);
    write_host_file(c / "report 0.txt", "4444");
    EXPECT_FALSE(dos_delete("C:\\REPORT~2.TXT").carry);
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(c))
        left.insert(entry.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"report 0.txt", "report c.txt"}));
    auto now = find_all("C:\\*.*", 0);
    ASSERT_EQ(now.size(), 2u);
    EXPECT_EQ(now[0].name, std::string("REPORT~3.TXT"));
    EXPECT_EQ(now[0].size, 3u);
    EXPECT_EQ(now[1].name, std::string("REPORT~4.TXT")) << "a new name gets a number never given";
}

TEST_F(names_on_disk, a_name_created_again_by_dos_is_the_file_it_named_before) {
    fs::path c = dir("c");
    write_host_file(c / "NOTES.TXT", "old");
    write_host_file(c / "long name.txt", "old");
    start("C=c");
    ASSERT_EQ(names_of(find_all("C:\\*.*", 0)), (std::vector<std::string>{"NOTES.TXT", "LONGNA~1.TXT"}));
    for (const char* name : {"C:\\NOTES.TXT", "C:\\LONGNA~1.TXT"}) {
        EXPECT_FALSE(dos_delete(name).carry);
        dos_result h = dos_create(name, 0);
        ASSERT_FALSE(h.carry) << name;
        EXPECT_FALSE(dos_write(h.ax, "new", 3).carry);
        EXPECT_FALSE(dos_close(h.ax).carry);
        EXPECT_EQ(dos_content(name), "new") << name;
    }
    EXPECT_EQ(read_host_file(c / "NOTES.TXT"), "new");
    EXPECT_EQ(read_host_file(c / "long name.txt"), "new");
}

}  // namespace

// TORVSET end to end: the real program on a copy of the built TORV.EXE in a
// directory of its own, with a table of TORV.CNF files; and the directory it
// works in when DOS cannot name the one it was started in.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "program_run.h"
#include "read_file.h"
#include "scenario.h"

namespace fs = std::filesystem;

namespace {

using run_result = program_run;

// Runs TORVSET in dir, that directory being drive C:.
run_result run_torvset(const std::string& dir, const std::vector<std::string>& arguments = {}) {
    return run_program(TORVSET_PATH, dir, {{"TORV_DRIVES", "C=" + dir}, {"TORV_CODEPAGE", std::nullopt}},
                       arguments);
}

// The program file's time, set to an even second as a DOS time stamp has.
const std::time_t original_time = [] {
    std::tm t = {};
    t.tm_year = 2001 - 1900;
    // Months count from 0 in std::tm, so this is 3 February 2001, 04:05:06 local time.
    t.tm_mon = 1;
    t.tm_mday = 3;
    t.tm_hour = 4;
    t.tm_min = 5;
    t.tm_sec = 6;
    // With -1 mktime works out for itself whether daylight saving holds on that date, so the hour
    // stays 4 in whatever time zone the test runs.
    t.tm_isdst = -1;
    return std::mktime(&t);
}();

// If stat fails, the zeroed structure gives 0, which differs from original_time, so a missing file
// fails the comparison instead of passing it.
std::time_t modification_time(const std::string& path) {
    struct stat s = {};
    stat(path.c_str(), &s);
    return s.st_mtime;
}

// GoogleTest builds a new fixture for each test, so each has a scratch directory of its own. It
// starts with a fresh TORV.EXE and no TORV.CNF; run() is what adds the latter.
class torvset : public testing::Test {
protected:
    void SetUp() override {
        exe = dir.at("TORV.EXE");
        cnf = dir.at("TORV.CNF");
        original = read_file(TORV_EXE_PATH);
        // Offset 40818 is the first signature byte (40480 + 338), which a later test changes in
        // place, and it lies beyond the ranges that applied_to replaces. A failure here is fatal,
        // so the test body does not run on a program file that is too small.
        ASSERT_GT(original.size(), 40818u);
        put_exe(original);
    }
    void put_exe(const std::string& content) {
        dir.write("TORV.EXE", content);
        // The time is set after the write, because writing stamps the file with the present time.
        set_time(exe, original_time);
    }
    static void set_time(const std::string& path, std::time_t when) {
        timespec times[2] = {{when, 0}, {when, 0}};
        utimensat(AT_FDCWD, path.c_str(), times, 0);
    }
    // Writes TORV.CNF anew on each call. A test that needs the file absent, or needs it to be a
    // link, must call run_torvset instead.
    run_result run(const std::string& cnf_text, const std::vector<std::string>& arguments = {}) {
        dir.write("TORV.CNF", cnf_text);
        return run_torvset(dir.path(), arguments);
    }
    scratch_directory dir;
    std::string exe, cnf, original;
};

// --- The patch --------------------------------------------------------------

// The six ranges as TORVSET must write them.
struct patch {
    // The sizes follow the slots: 16 palette bytes, 18 attribute words, 6 labels of 6 bytes, 6
    // masks of 4, 3 tool names of 9 and 11 option words. Starting from NUL bytes means that a
    // place left unset is expected to be zero in the file, not to keep its default.
    std::string palette = std::string(16, '\0');
    std::string attributes = std::string(36, '\0');
    std::string labels = std::string(36, '\0');
    std::string masks = std::string(24, '\0');
    std::string tools = std::string(27, '\0');
    std::string options = std::string(22, '\0');

    // Stores the low byte first, as the block holds its words: 0x170 at index 16 puts 0x70 in byte
    // 32 and 0x01 in byte 33.
    void word(std::string& range, int index, uint16_t value) {
        range[2 * index] = static_cast<char>(value & 0xFF);
        range[2 * index + 1] = static_cast<char>(value >> 8);
    }
    // The text is cut or filled with NUL bytes to exactly the slot size, so the range keeps its
    // length and the later slots stay in place. A text as long as the slot would leave no closing
    // NUL; callers pass at most size - 1 characters.
    void slot(std::string& range, int index, int size, const std::string& text) {
        std::string s = text;
        s.resize(size, '\0');
        range.replace(index * size, size, s);
    }
    // Works on its own copy of the file. Each range replaces as many bytes as it has, so nothing
    // behind it shifts, and the bytes between the ranges keep the file's own values.
    std::string applied_to(std::string file) const {
        // The palette begins 4 bytes into the block, after the two text offset words. Its 17th
        // byte, at 40500, is not among the 16 replaced.
        file.replace(40484, 16, palette);
        file.replace(40502, 36, attributes);
        // Labels 0 to 5 take the 36 bytes from 40538 and stay; the range begins at label 6.
        file.replace(40574, 36, labels);
        // Mask 0, at 40682, and mask 7 keep their defaults; masks 1 to 6 are replaced.
        file.replace(40686, 24, masks);
        file.replace(40714, 27, tools);
        // Eleven of the twelve option words are covered. The range ends at 40764, where
        // opt_eol_char begins, so that word must come through unchanged.
        file.replace(40742, 22, options);
        return file;
    }
};

// A plain CNF, one section a line, and the patch it gives.
const char* const base_cnf =
    "32,33,34,35,36,37,38,39,40,41,42,43,44,45,46,47\r\n"
    "0x70,0x71,0x72,0x73,0x74,0x75,0x76,0x77,0x78,0x79,0x7A,0x7B,0x7C,0x7D,0x7E,0x7F,0x170,0x171\r\n"
    "Lab07,E07,Lab08,E08,Lab09,E09,Lab10,E10,Lab11,E11,Lab12,E12\r\n"
    "myview,myedit,mybin\r\n"
    "2,3,4,5,6,7,8,9,10,11,12\r\n";

// The expected result of base_cnf, written out separately from the reader, so the two must be
// changed together. The palette, attribute and option values all differ from the built-in
// defaults, so a number that TORVSET failed to write shows up in the comparison.
patch base_patch() {
    patch p;
    for (int i = 0; i < 16; ++i)
        p.palette[i] = static_cast<char>(32 + i);
    for (int i = 0; i < 16; ++i)
        p.word(p.attributes, i, static_cast<uint16_t>(0x70 + i));
    // The last two attributes exceed 0xFF, which shows that whole words are written and not just
    // their low bytes.
    p.word(p.attributes, 16, 0x170);
    p.word(p.attributes, 17, 0x171);
    for (int k = 0; k < 6; ++k) {
        // Numbers below 10 get a leading zero: k = 2 gives "09" and k = 3 gives "10".
        std::string n = (k + 7 < 10 ? "0" : "") + std::to_string(k + 7);
        p.slot(p.labels, k, 6, "Lab" + n);
        p.slot(p.masks, k, 4, "E" + n);
    }
    p.slot(p.tools, 0, 9, "myview");
    p.slot(p.tools, 1, 9, "myedit");
    p.slot(p.tools, 2, 9, "mybin");
    for (int i = 0; i < 11; ++i)
        p.word(p.options, i, static_cast<uint16_t>(2 + i));
    return p;
}

// Compared with the whole output, so each character counts, including the CR LF pairs before and
// after the text.
const std::string success_text = "\r\nInstration of TORV.EXE ends successfully\r\n";

// Each case starts from base_patch and its change function edits just the places where its CNF
// differs from base_cnf, so the expected file is stated in full without repeating it.
TEST_F(torvset, writes_the_six_ranges_and_nothing_else_and_keeps_the_date_and_time) {
    struct cnf_case {
        const char* what;
        std::string cnf;
        void (*change)(patch&);
    };
    const cnf_case cases[] = {
        {"one line a section", base_cnf, [](patch&) {}},
        {"values spread over lines, with comments and empty lines between them",
         "; TORV.CNF\r\n\r\n32,33,34,35,36,37,38,39\r\n; second half\r\n\r\n40,41,42,43,44,45,46,47\r\n"
         "0x70,0x71,0x72,0x73,0x74,0x75,0x76,0x77,0x78 ; "
         "nine\r\n0x79,0x7A,0x7B,0x7C,0x7D,0x7E,0x7F,0x170,0x171\r\n"
         "Lab07,E07,Lab08\r\n;the extension of F8 follows\r\nE08,Lab09,E09,Lab10,E10,Lab11,E11,Lab12,E12\r\n"
         "myview\r\nmyedit\r\nmybin\r\n2,3,4,5,6,7,8,9,10,11,12",
         [](patch&) {}},
        {"the forms of numbers",
         "256,-1,0x17,0x17h,017,0X17,23,39,40,41,42,43,44,45,46,47\r\n"
         "23,0x17,0x17h,017,0X17,-1,256,0x1e,30,0X1E, 5,0x79,0x7A,0x7B,0x7C,0x7D,0x7E,0x7F\r\n"
         "Lab07,E07,Lab08,E08,Lab09,E09,Lab10,E10,Lab11,E11,Lab12,E12\r\nmyview,myedit,mybin\r\n"
         "2,3,4,5,6,7,8,9,10,11,12\r\n",
         [](patch& p) {
             // Palette entries keep the low byte: 256 gives 0 and -1 gives 0xFF. A trailing h is
             // ignored, a leading zero does not mean octal (017 is 17), and a capital 0X stops the
             // number at its 0.
             const uint8_t palette[7] = {0, 0xFF, 23, 23, 17, 0, 23};
             for (int i = 0; i < 7; ++i)
                 p.palette[i] = static_cast<char>(palette[i]);
             // The same forms as words keep 16 bits, so -1 is 0xFFFF and 256 stays 256. Hex digits
             // may be small letters (0x1e is 30), and the blank before 5 is skipped.
             const uint16_t words[18] = {23, 23, 23,   17,   0,    0xFFFF, 256,  0x1E, 0x1E,
                                         0,  5,  0x79, 0x7A, 0x7B, 0x7C,   0x7D, 0x7E, 0x7F};
             for (int i = 0; i < 18; ++i)
                 p.word(p.attributes, i, words[i]);
         }},
        {"texts keep their blanks, short ones end in NUL bytes, long ones are cut",
         std::string(base_cnf).replace(std::string(base_cnf).find("Lab07,E07,Lab08,E08"), 19,
                                       " *.C ,C,ABC,ASMX"),
         [](patch& p) {
             // The blanks at both ends of the label survive, while ASMX loses its last letter
             // because a 4-byte mask slot keeps one byte for the NUL.
             p.slot(p.labels, 0, 6, " *.C ");
             p.slot(p.masks, 0, 4, "C");
             p.slot(p.labels, 1, 6, "ABC");
             p.slot(p.masks, 1, 4, "ASM");
         }},
        {"a too-long label and command are cut to their slots, surplus fields ignored",
         "32,33,34,35,36,37,38,39,40,41,42,43,44,45,46,47,99\r\n"
         "0x70,0x71,0x72,0x73,0x74,0x75,0x76,0x77,0x78,0x79,0x7A,0x7B,0x7C,0x7D,0x7E,0x7F,0x170,0x171\r\n"
         "LongLabel,E07,Lab08,E08,Lab09,E09,Lab10,E10,Lab11,E11,Lab12,E12,surplus\r\n"
         "averylongviewer,myedit,mybin\r\n2,3,4,5,6,7,8,9,10,11,12,13\r\n",
         [](patch& p) {
             // LongLabel keeps five characters and averylongviewer eight, each followed by a NUL.
             // The surplus 99 on the palette line must not slip into the first attribute, which is
             // why the other ranges are expected unchanged.
             p.slot(p.labels, 0, 6, "LongL");
             p.slot(p.tools, 0, 9, "averylon");
         }},
    };
    for (const cnf_case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting again from the original matters: with the previous case's patch still in place,
        // a range that TORVSET skipped could look as if it had been written.
        put_exe(original);
        run_result r = run(c.cnf);
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(r.output, success_text);
        patch expected = base_patch();
        c.change(expected);
        EXPECT_TRUE(read_file(exe) == expected.applied_to(original)) << "TORV.EXE differs";
        // The patch itself would move the time to the present, so equality here means TORVSET put
        // the old time back.
        EXPECT_EQ(modification_time(exe), original_time);
    }
}

// The DOS build's TORV.EXE carries the same block at the same offset behind
// an MZ header; TORVSET patches it as it patches the host's.
TEST_F(torvset, patches_the_dos_program_file_the_same_way_and_refuses_it_cut_short) {
#ifndef TORV_DOS_EXE_PATH
    GTEST_SKIP() << "the DOS build is not made on this machine";
#else
    const std::string dos = read_file(TORV_DOS_EXE_PATH);
    ASSERT_EQ(dos.substr(0, 2), "MZ");
    put_exe(dos);
    run_result r = run(base_cnf);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.output, success_text);
    EXPECT_TRUE(read_file(exe) == base_patch().applied_to(dos)) << "TORV.EXE differs";
    EXPECT_EQ(modification_time(exe), original_time);

    // The header counts one page of 512 bytes more than the file holds.
    std::string pages_beyond_the_end = dos;
    // Bytes 4 and 5 of an MZ header hold the page count, low byte first. The unsigned casts keep a
    // byte above 0x7F from being extended with its sign. Adding one may carry: 0x00FF becomes
    // 0x0100, stored as 00 01.
    unsigned pages = static_cast<unsigned char>(dos[4]) | static_cast<unsigned char>(dos[5]) << 8;
    pages_beyond_the_end[4] = static_cast<char>((pages + 1) & 0xFF);
    pages_beyond_the_end[5] = static_cast<char>((pages + 1) >> 8);
    // The cut at 40834 falls right behind the signature (40480 + 354), so the settings block is
    // complete and the refusal must come from the length that the header gives.
    for (const std::string& broken :
         {dos.substr(0, dos.size() - 1), dos.substr(0, 40834), pages_beyond_the_end}) {
        put_exe(broken);
        EXPECT_EQ(run(base_cnf).exit_code, 6) << broken.size() << " bytes";
        EXPECT_TRUE(read_file(exe) == broken) << "a refused TORV.EXE was changed";
    }
#endif
}

// --- Refusals: nothing written, the exit code and the exact text ----------------

const std::string abort_text = "\r\nAbort installing TORV.EXE.\r\n";

// The time is checked as well as the bytes, since rewriting the same content would also count as
// touching the file. The file must have been stamped with original_time beforehand, by put_exe or
// set_time.
void expect_untouched(const std::string& path, const std::string& content) {
    EXPECT_TRUE(read_file(path) == content) << path << " was changed";
    EXPECT_EQ(modification_time(path), original_time);
}

TEST_F(torvset, a_cnf_that_ends_before_the_last_section_is_complete_writes_nothing) {
    const std::string base = base_cnf;
    // The four texts are an empty file, one that stops after the attributes, one that lacks just
    // the last option (the final "12" and its line end are cut off), and one with comments alone.
    for (const std::string& cnf : {std::string(), base.substr(0, base.find("Lab07")),
                                   base.substr(0, base.size() - 4), std::string("; only comments\r\n\r\n")}) {
        run_result r = run(cnf);
        EXPECT_EQ(r.exit_code, 7) << cnf;
        EXPECT_EQ(r.output, "\r\nTORV.CNF ends before all of its settings are given.\r\n" + abort_text);
        expect_untouched(exe, original);
    }
}

TEST_F(torvset, the_checks_come_in_order_a_missing_cnf_first_then_arguments_then_a_missing_exe) {
    const std::string cnf_missing = "\r\nTORv.CNF is not found in current directory.\r\n" + abort_text;
    const std::string usage = "\r\nUsage is TORVSET to Customize TORV.EXE.\r\n" + abort_text;
    // This message has no empty line before it and ends with an abort line of its own, so
    // abort_text is not used.
    const std::string exe_missing = "TORV.EXE is not found in current drive.\r\nAbort intalling TORV.EXE\r\n";

    // SetUp has written no TORV.CNF, and the argument is wrong too. Exit code 2 therefore shows
    // that the CNF is checked before the arguments.
    run_result r = run_torvset(dir.path(), {"X"});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.output, cnf_missing);
    r = run_torvset(dir.path());
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.output, cnf_missing);

    r = run(base_cnf, {"/X"});
    EXPECT_EQ(r.exit_code, 3);
    EXPECT_EQ(r.output, usage);
    expect_untouched(exe, original);

    fs::remove(exe);
    // Two things are wrong here, the argument and the missing program file; code 3 shows that the
    // argument is checked first.
    r = run(base_cnf, {"X"});
    EXPECT_EQ(r.exit_code, 3);
    EXPECT_EQ(r.output, usage);
    r = run(base_cnf);
    EXPECT_EQ(r.exit_code, 5);
    EXPECT_EQ(r.output, exe_missing);
    EXPECT_FALSE(fs::exists(exe));
}

TEST_F(torvset, a_file_without_the_settings_block_is_refused_untouched) {
    const std::string refused =
        "\r\nTORV.EXE is not a TORV program: its settings block is missing.\r\n" + abort_text;
    std::string signature_moved = original;
    // Flips one bit in the first signature byte and leaves the rest of the file whole, so the
    // signature comparison alone can cause the refusal.
    signature_moved[40818] ^= 0x20;
    // The cut at 40830 leaves 12 of the 16 signature bytes.
    for (const std::string& foreign : {std::string(50000, 'x'), std::string("MZ tiny"), std::string(),
                                       original.substr(0, 40830), signature_moved}) {
        put_exe(foreign);
        run_result r = run(base_cnf);
        EXPECT_EQ(r.exit_code, 6) << foreign.size() << " bytes";
        EXPECT_EQ(r.output, refused);
        expect_untouched(exe, foreign);
    }
}

TEST_F(torvset, a_read_only_program_file_is_refused_untouched) {
    chmod(exe.c_str(), 0444);
    run_result r = run(base_cnf);
    EXPECT_EQ(r.exit_code, 9);
    EXPECT_EQ(r.output, "\r\nTORV.EXE cannot be opened for writing.\r\n" + abort_text);
    // chmod does not alter the modification time, so the check that follows still holds.
    chmod(exe.c_str(), 0644);
    expect_untouched(exe, original);
}

// The drive is the boundary for TORVSET too: a TORV.EXE or TORV.CNF that is
// a link to a file outside its drive is not there, and the file it points
// to is left as it is.
TEST_F(torvset, links_out_of_the_drive_are_not_its_files) {
    // The files outside are a good program and a good CNF, so following either link would end in
    // success rather than in a refusal.
    scratch_directory elsewhere;
    std::string outside_exe = elsewhere.write("TORV.EXE", original);
    std::string outside_cnf = elsewhere.write("TORV.CNF", base_cnf);
    set_time(outside_exe, original_time);
    std::filesystem::remove(exe);
    std::filesystem::create_symlink(outside_exe, exe);
    run_result r = run(base_cnf);
    EXPECT_EQ(r.exit_code, 5) << r.output;
    expect_untouched(outside_exe, original);

    // The link has to go before put_exe, or the write could pass through it into the outside file.
    std::filesystem::remove(exe);
    put_exe(original);
    std::filesystem::remove(cnf);
    std::filesystem::create_symlink(outside_cnf, cnf);
    // run() is avoided because it would write TORV.CNF, which is now a link.
    r = run_torvset(dir.path());
    EXPECT_EQ(r.exit_code, 2) << r.output;
    expect_untouched(exe, original);
}

TEST_F(torvset, a_program_file_cut_short_or_with_a_damaged_header_is_refused_untouched) {
    const std::string refused =
        "\r\nTORV.EXE is not a whole TORV program: it is cut short, or its header is damaged.\r\n" +
        abort_text;
    // Spoils the second byte of the ELF magic, leaving the settings block and its signature
    // intact.
    std::string no_magic = original;
    no_magic[1] = 'X';
    std::string segment_beyond_the_end = original;
    // The first segment entry's length in the file (64-bit header: the
    // table's offset at 32, a length at 32 within the entry).
    std::size_t table = static_cast<unsigned char>(original[32]) | static_cast<unsigned char>(original[33])
                                                                       << 8;
    // Eight bytes of 0x7F make a length far larger than the file, and one that is still positive
    // if read as a signed number.
    segment_beyond_the_end.replace(table + 32, 8, std::string(8, '\x7F'));
    // The exit code is the same 6 as for a missing settings block, so the text tells the two
    // refusals apart. Each cut must keep the signature, which ends at 40834; a shorter file gets
    // the other message.
    for (const std::string& broken :
         {original.substr(0, 40834), original.substr(0, original.size() / 2),
          original.substr(0, original.size() - 1), no_magic, segment_beyond_the_end}) {
        put_exe(broken);
        run_result r = run(base_cnf);
        EXPECT_EQ(r.exit_code, 6) << broken.size() << " bytes";
        EXPECT_EQ(r.output, refused);
        expect_untouched(exe, broken);
    }
}

// --- The directory it works in ---------------------------------------------------

// Every file below a directory and a hash of its bytes.
std::map<std::string, std::size_t> hashes_below(const std::string& dir) {
    // Comparing two such maps finds files that were added, removed or renamed as well as changed
    // ones. Times and empty directories do not enter into it.
    std::map<std::string, std::size_t> hashes;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (entry.is_regular_file())
            hashes[entry.path().string()] = std::hash<std::string>{}(read_file(entry.path()));
    }
    return hashes;
}

// A tree where DOS's current directory is not the one TORVSET starts in:
// C: is tree/c, its root holds a TORV.EXE and a TORV.CNF, and so does the
// deepest directory DOS can name on the way to a deeper one, and a
// directory outside C:.
class torvset_start : public testing::Test {
protected:
    // The deep and outside directories get base_cnf, the decoys other_cnf. Had TORVSET read a
    // decoy's CNF, the first palette byte would be 99 instead of 32.
    void SetUp() override {
        original = read_file(TORV_EXE_PATH);
        std::string deep_path = "c";
        for (int i = 0; i < 9; ++i) {
            deep_path += "/level" + std::to_string(i) + "xx";
            // Seven levels of eight characters are as deep as DOS names.
            if (i == 6) put_files(deep_path, other_cnf);
        }
        put_files("c", other_cnf);
        deep = put_files(deep_path, base_cnf);
        outside = put_files("outside", base_cnf);
    }
    std::string put_files(const std::string& where, const std::string& cnf_text) {
        tree.write(where + "/TORV.EXE", original);
        tree.write(where + "/TORV.CNF", cnf_text);
        return tree.at(where);
    }
    run_result run_in(const std::string& dir, const std::string& drives) {
        return run_program(TORVSET_PATH, dir, {{"TORV_DRIVES", drives}, {"TORV_CODEPAGE", std::nullopt}});
    }
    // The CNF of the other directories: a palette of its own.
    const std::string other_cnf = std::string(base_cnf).replace(0, 2, "99");
    scratch_directory tree;
    std::string original, deep, outside;
};

TEST_F(torvset_start, works_on_the_files_of_its_start_directory_and_touches_no_other) {
    const std::string c_drive = "C=" + tree.at("c");
    // The deep directory lies on C: but too far down for DOS to name; the outside one is not on C:
    // at all.
    for (const std::string& start : {deep, outside}) {
        SCOPED_TRACE(start);
        // Taken anew in each round, because the second round finds the file that the first one
        // patched.
        auto expected = hashes_below(tree.path());
        run_result r = run_in(start, c_drive);
        EXPECT_EQ(r.exit_code, 0) << r.errors;
        EXPECT_EQ(r.output, success_text);
        const std::string patched = base_patch().applied_to(original);
        EXPECT_TRUE(read_file(start + "/TORV.EXE") == patched) << "its own TORV.EXE is not the patched one";
        // One entry changes and the rest stand, so equal maps show that no decoy was written and
        // no file was left behind.
        expected[start + "/TORV.EXE"] = std::hash<std::string>{}(patched);
        EXPECT_EQ(hashes_below(tree.path()), expected);
    }
}

TEST_F(torvset_start, without_a_drive_for_its_directory_it_writes_nothing_and_says_why) {
    // Every letter is taken; none names the start directory.
    std::string every_letter;
    // All 26 letters point to the same directory, so no letter is free for a drive of TORVSET's
    // own.
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        every_letter += std::string(1, letter) + "=" + tree.at("c") + ";";
    auto before = hashes_below(tree.path());
    for (const std::string& start : {deep, outside}) {
        SCOPED_TRACE(start);
        run_result r = run_in(start, every_letter);
        EXPECT_EQ(r.exit_code, 21);
        EXPECT_EQ(r.output, "");
        EXPECT_NE(r.errors.find("TORVSET: DOS cannot name " + start), std::string::npos) << r.errors;
        EXPECT_NE(r.errors.find("nothing was written"), std::string::npos) << r.errors;
        EXPECT_EQ(hashes_below(tree.path()), before);
    }
    // The drive it gets for itself keeps the flags of the drive that holds
    // it: a read-only C: stays read-only.
    run_result r = run_in(deep, "C=" + tree.at("c") + ",readonly");
    // Code 9 rather than 21: the directory did get a drive, and it was the opening for writing
    // that failed.
    EXPECT_EQ(r.exit_code, 9);
    EXPECT_EQ(hashes_below(tree.path()), before);

    // A start directory removed before it starts has no name at all.
    const std::string gone = tree.make("c/gone");
    // The shell removes its own working directory, and exec then puts TORVSET in its place, still
    // in that directory. The exit code is thus TORVSET's, or that of rmdir if the removal failed.
    r = run_program("/bin/sh", gone, {{"TORV_DRIVES", "C=" + tree.at("c")}},
                    {"-c", "rmdir '" + gone + "' && exec '" TORVSET_PATH "'"});
    EXPECT_EQ(r.exit_code, 21) << r.errors;
    EXPECT_NE(r.errors.find("nothing was written"), std::string::npos) << r.errors;
    // The earlier map still applies, because the removed directory held no file and the map lists
    // only regular files.
    EXPECT_EQ(hashes_below(tree.path()), before);
}

}  // namespace

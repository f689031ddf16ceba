// The split's piece loop over real files: piece sizes by bytes and by lines,
// the empty piece after a block boundary, the last piece taking the rest,
// names and stamps, the name check, and the ways a piece fails.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <utime.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "errors/error_codes.h"
#include "fileops/file_split.h"
#include "panel_scenario.h"
#include "platform/dos.h"
#include "settings/settings_block.h"

namespace {

namespace fs = std::filesystem;
using panel_scenario::host_file;

// Each step of 256 bytes brings `i * 7` back to the same low byte, so the `i / 251` term is what
// makes neighbouring stretches differ: byte 0 is 0, byte 256 is (1792 + 1) & FFh = 1. The pattern
// as a whole repeats after 256 * 251 = 64,256 bytes. Data that is lost, doubled or swapped by a
// step other than a multiple of that therefore shows up when the joined pieces are compared with
// the source.
std::string pattern_bytes(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return s;
}

// TORV started with C: the source's drive (DOS's current directory its
// root) and D: the destination; the tests then run the piece loop directly
// while the program waits for a key.
bool power_on_two_drives(const scratch_directory& scratch, const char* d_flags = "") {
    // `d_flags` is appended directly to the path of D:, so a flag has to bring its own comma, as
    // in ",readonly".
    machine::options o;
    o.drives = "C=" + scratch.make("c") + ";D=" + scratch.make("d") + d_flags;
    o.start_directory = scratch.at("c");
    return start_torv(o);
}

// The pieces on the host in the order of their extensions.
std::vector<std::string> pieces_in(const std::string& dir, const std::string& stem) {
    // Counting stops at the first number with no file, so a piece behind a gap is not returned,
    // and tests that compare the count notice a missing one. `stem` is the name as the host spells
    // it: "report" in lower case for D:\REPORT.
    std::vector<std::string> pieces;
    for (int n = 0; n < split_piece_count; ++n) {
        // A dot, three digits and the terminating zero fill the five bytes exactly; numbers above
        // 999 would be cut off.
        char ext[5];
        std::snprintf(ext, sizeof ext, ".%03d", n);
        std::string path = dir + "/" + stem + ext;
        if (!fs::exists(path)) break;
        pieces.push_back(host_file(path));
    }
    return pieces;
}

std::vector<size_t> sizes_of(const std::vector<std::string>& pieces) {
    std::vector<size_t> sizes;
    for (const std::string& piece : pieces)
        sizes.push_back(piece.size());
    return sizes;
}

// Appending in vector order is enough to rebuild the source, because `pieces_in` returns the
// pieces by rising number.
std::string joined(const std::vector<std::string>& pieces) {
    std::string all;
    for (const std::string& piece : pieces)
        all += piece;
    return all;
}

// `count` means bytes per piece when `by_size` is 1 and lines per piece when it is 0. The path is
// a fresh buffer of `full_path_size` for each call, since piece names are built in place and need
// room for the extension. `error_code` is cleared first, so what a test reads afterwards comes
// from this split. The source name has no drive and is found through the current directory, the
// root of C:.
void split_report(uint32_t count, int by_size) {
    char path[full_path_size] = "D:\\REPORT";
    error_code = no_error;
    split_file("REPORT.TXT", path, count, by_size);
}

// One split by bytes: the length of the source, the length asked for each piece, and the lengths
// expected on the host in order, with a 0 for an empty piece. `name` goes into the failure
// messages, as one test runs all the cases.
struct size_case {
    const char* name;
    size_t source_bytes;
    uint32_t piece_bytes;
    std::vector<size_t> sizes;
};

TEST(file_split, pieces_by_size_hold_the_source_in_order) {
    // The third and fourth sources both divide evenly, 40,000 into two pieces of 20,000 and 32,768
    // into two of 16,384, yet just the fourth expects an empty piece after them. So a change to
    // the end-of-source check has to keep both outcomes, and even division alone does not decide
    // between them.
    const size_case cases[] = {
        {"250,000 by 100 K of 1,024", 250000, 102400, {102400, 102400, 45200}},
        {"250,000 by 100 K of 1,000", 250000, 100000, {100000, 100000, 50000}},
        {"an end inside a block gives no empty piece", 40000, 20000, {20000, 20000}},
        {"an end on a block boundary gives an empty last piece", 32768, 16384, {16384, 16384, 0}},
        {"an empty source gives one empty piece", 0, 16384, {0}},
    };
    for (const size_case& c : cases) {
        run_scenario([&c](const scratch_directory& scratch) {
            ASSERT_TRUE(power_on_two_drives(scratch));
            std::string source = pattern_bytes(c.source_bytes);
            scratch.write("c/report.txt", source);
            split_report(c.piece_bytes, 1);
            EXPECT_EQ(error_code, no_error) << c.name;
            std::vector<std::string> pieces = pieces_in(scratch.at("d"), "report");
            EXPECT_EQ(sizes_of(pieces), c.sizes) << c.name;
            // Right sizes alone would not reveal a byte dropped at one border and made up for at
            // the next; comparing the joined contents does.
            EXPECT_EQ(joined(pieces), source) << c.name;
            EXPECT_EQ(host_file(scratch.at("c/report.txt")), source) << c.name << ": the source stays";
        });
    }
}

TEST(file_split, crlf_text_by_lines_cuts_after_the_chosen_end_of_line_byte) {
    // The number in each line shows where a cut fell. 1,200 lines in pieces of 500 give 500, 500
    // and 200, hence three pieces for either end-of-line byte.
    std::string text;
    for (int line = 1; line <= 1200; ++line)
        text += "line " + std::to_string(line) + "\r\n";
    for (uint16_t eol : {uint16_t(1), uint16_t(0)}) {
        run_scenario([&](const scratch_directory& scratch) {
            ASSERT_TRUE(power_on_two_drives(scratch));
            scratch.write("c/report.txt", text);
            // The setting picks the byte that is counted: with 1 a line ends at LF, so CR and LF
            // stay together; with 0 it ends at CR.
            settings_block.opt_eol_char = eol;
            split_report(500, 0);
            EXPECT_EQ(error_code, no_error);
            std::vector<std::string> pieces = pieces_in(scratch.at("d"), "report");
            ASSERT_EQ(pieces.size(), 3u);
            EXPECT_EQ(joined(pieces), text);
            if (eol == 1) {
                EXPECT_TRUE(pieces[0].ends_with("line 500\r\n"));
                EXPECT_TRUE(pieces[1].starts_with("line 501\r\n"));
                EXPECT_TRUE(pieces[1].ends_with("line 1000\r\n"));
            } else {
                // Cutting right after the CR leaves its LF to open the next piece. The joined text
                // is still the source, so the borders have to be checked separately to tell the
                // two settings apart.
                EXPECT_TRUE(pieces[0].ends_with("line 500\r"));
                EXPECT_TRUE(pieces[1].starts_with("\nline 501\r\n"));
                EXPECT_TRUE(pieces[2].starts_with("\nline 1001\r\n"));
            }
        });
    }
}

TEST(file_split, everything_beyond_piece_098_goes_into_099) {
    run_scenario([](const scratch_directory& scratch) {
        ASSERT_TRUE(power_on_two_drives(scratch));
        // 105,123 bytes would need 106 pieces of 1,000. Pieces 000 to 098 take 99,000 bytes, and
        // 6,123 are left for piece 099.
        std::string source = pattern_bytes(105 * 1000 + 123);
        scratch.write("c/report.txt", source);
        split_report(1000, 1);
        EXPECT_EQ(error_code, no_error);
        std::vector<std::string> pieces = pieces_in(scratch.at("d"), "report");
        ASSERT_EQ(pieces.size(), 100u);
        for (int n = 0; n < 99; ++n)
            EXPECT_EQ(pieces[n].size(), 1000u) << n;
        EXPECT_EQ(pieces[99].size(), 6u * 1000 + 123);
        EXPECT_EQ(joined(pieces), source);
    });
    // The same limit when counting lines. The text holds no CR, so this relies on LF being counted
    // when the test leaves the end-of-line setting alone.
    run_scenario([](const scratch_directory& scratch) {
        ASSERT_TRUE(power_on_two_drives(scratch));
        std::string text;
        for (int line = 0; line < 130; ++line)
            text += "x\n";
        scratch.write("c/report.txt", text);
        split_report(1, 0);
        std::vector<std::string> pieces = pieces_in(scratch.at("d"), "report");
        ASSERT_EQ(pieces.size(), 100u);
        EXPECT_EQ(pieces[98], "x\n");
        // 130 lines less the 99 in pieces 000 to 098 leave 31, at two bytes each.
        EXPECT_EQ(pieces[99].size(), 2u * 31);
    });
}

// A directory entry as the DOS search reports it. Date and time stay in their packed form, since
// they are just compared with each other.
struct found {
    std::string name;
    uint16_t date, time;
};
// Each search call overwrites the same record, so name, date and time are taken out before the
// next call. The record is a local variable, which is why the previous transfer address is put
// back before returning: a later search would otherwise write into a dead stack frame. The mask
// FFh sets all attribute bits, so hidden, system and directory entries are let through as well.
std::vector<found> dos_find_all(const char* pattern) {
    std::vector<found> all;
    dos_find_record record{};
    void* old = dos_get_dta();
    dos_set_dta(&record);
    for (dos_result r = dos_find_first(pattern, 0xFF); !r.carry; r = dos_find_next())
        all.push_back({record.name, record.date, record.time});
    dos_set_dta(old);
    return all;
}

TEST(file_split, pieces_carry_the_source_name_part_and_stamp) {
    run_scenario([](const scratch_directory& scratch) {
        ASSERT_TRUE(power_on_two_drives(scratch));
        std::string source = scratch.write("c/report.txt", pattern_bytes(50000));
        struct utimbuf when = {1589723130, 1589723130};  // May 2020
        ASSERT_EQ(utime(source.c_str(), &when), 0);
        split_report(20000, 1);
        EXPECT_EQ(error_code, no_error);
        // The source's stamp is read through the same DOS search as the pieces' stamps. Both sides
        // then go through the same time zone and the same two-second rounding, and can be compared
        // for equality.
        std::vector<found> stamp = dos_find_all("C:\\REPORT.TXT");
        ASSERT_EQ(stamp.size(), 1u);
        std::vector<found> pieces = dos_find_all("D:\\*.*");
        ASSERT_EQ(pieces.size(), 3u);
        for (int n = 0; n < 3; ++n) {
            // The fixed "00" serves numbers below 10; here they run from 0 to 2.
            EXPECT_EQ(pieces[n].name, "REPORT.00" + std::to_string(n));
            EXPECT_EQ(pieces[n].date, stamp[0].date) << pieces[n].name;
            EXPECT_EQ(pieces[n].time, stamp[0].time) << pieces[n].name;
        }
    });
}

// A piece cut short by a write error (here the file size limit of the
// process) stays with what it holds, but keeps the time it was written:
// only whole pieces carry the source's stamp.
TEST(file_split, a_piece_cut_short_keeps_its_own_time) {
    run_scenario([](const scratch_directory& scratch) {
        ASSERT_TRUE(power_on_two_drives(scratch));
        std::string source = scratch.write("c/report.txt", pattern_bytes(50000));
        struct utimbuf when = {1589723130, 1589723130};  // May 2020
        ASSERT_EQ(utime(source.c_str(), &when), 0);
        // By default this signal ends the process when a write passes the limit. Ignored, the
        // write fails with an error instead, which is what the split has to handle.
        signal(SIGXFSZ, SIG_IGN);
        // The limit lies below the 20,000 bytes of a piece, so the first piece fails partway. The
        // 50,000-byte source is itself longer than the limit and has to be written before it is
        // set.
        rlimit limit = {15000, 15000};
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        split_report(20000, 1);
        EXPECT_EQ(error_code, error::write_error);
        std::vector<found> stamp = dos_find_all("C:\\REPORT.TXT");
        std::vector<found> pieces = dos_find_all("D:\\*.*");
        ASSERT_EQ(stamp.size(), 1u);
        // A single entry shows that the split stops at the failed piece and does not go on to 001.
        ASSERT_EQ(pieces.size(), 1u);
        EXPECT_EQ(fs::file_size(scratch.at("d/report.000")), 15000u) << "what was written stays";
        // Comparing dates is enough: the source is stamped in 2020, while the piece has the day of
        // the test run.
        EXPECT_NE(pieces[0].date, stamp[0].date) << "the piece cut short";
    });
}

TEST(file_split, piece_names_replace_or_append_the_extension) {
    struct name_case {
        const char* path;
        int n;
        const char* expected;
    };
    const name_case cases[] = {
        {"D:\\OUT\\REPORT", 0, "D:\\OUT\\REPORT.000"},
        {"D:\\OUT\\REPORT.000", 7, "D:\\OUT\\REPORT.007"},
        {"D:\\OUT\\REPORT.TXT", 99, "D:\\OUT\\REPORT.099"},
        {"D:\\OUT.DIR\\REPORT", 12, "D:\\OUT.DIR\\REPORT.012"},
        {"REPORT", 3, "REPORT.003"},
        // 95h 5Ch is one double-byte character: its second byte is no backslash.
        {"D:\\A.B\\\x95\\", 1, "D:\\A.B\\\x95\\.001"},
    };
    for (const name_case& c : cases) {
        char path[full_path_size];
        std::snprintf(path, sizeof path, "%s", c.path);
        error_code = no_error;
        make_piece_name(path, c.n);
        EXPECT_STREQ(path, c.expected);
        EXPECT_EQ(error_code, no_error);
    }
    char path[full_path_size];
    // 3 + 69 + 1 + 6 = 79 characters still fit the buffer, but the four of ".000" would make 83.
    // On refusal the path must come back unchanged.
    std::string long_path = "D:\\" + std::string(69, 'A') + "\\ABCDEF";
    std::snprintf(path, sizeof path, "%s", long_path.c_str());
    error_code = no_error;
    make_piece_name(path, 0);
    EXPECT_EQ(error_code, error::drive_or_name) << "a piece name that does not fit is refused";
    EXPECT_EQ(std::string(path), long_path);
}

TEST(file_split, a_leftover_piece_refuses_the_split_before_anything_is_written) {
    run_scenario([](const scratch_directory& scratch) {
        ASSERT_TRUE(power_on_two_drives(scratch));
        char path[full_path_size] = "D:\\REPORT";
        error_code = no_error;
        EXPECT_EQ(check_piece_names(path), no_error);
        // The check builds the names in the caller's buffer. With no piece present it runs through
        // to the last number and leaves that name behind.
        EXPECT_STREQ(path, "D:\\REPORT.099");

        scratch.write("d/report.057", "old");
        // The path is set anew because the first check left the extension .099 in it.
        std::snprintf(path, sizeof path, "D:\\REPORT");
        EXPECT_EQ(check_piece_names(path), error::split_file);
        EXPECT_EQ(fs::directory_iterator(scratch.at("d"))->path().filename(), "report.057");
    });
}

TEST(file_split, failures_keep_the_pieces_written_before_them) {
    // A source that is no file.
    run_scenario([](const scratch_directory& scratch) {
        ASSERT_TRUE(power_on_two_drives(scratch));
        // A directory with the source's name takes the place of the file. The split must find that
        // out before it creates a piece, so D: stays empty.
        scratch.make("c/report.txt");
        split_report(100, 1);
        EXPECT_EQ(error_code, error::drive_or_name);
        EXPECT_TRUE(fs::is_empty(scratch.at("d")));
    });
    // A destination where no piece can be created.
    run_scenario([](const scratch_directory& scratch) {
        ASSERT_TRUE(power_on_two_drives(scratch, ",readonly"));
        scratch.write("c/report.txt", pattern_bytes(1000));
        split_report(100, 1);
        EXPECT_EQ(error_code, error::write_error);
        EXPECT_TRUE(fs::is_empty(scratch.at("d")));
    });
}

// A full disk: the pieces that fit stay, and the piece whose data could not
// reach the disk is a write error, also when only its close found out.
TEST(file_split, a_full_disk_is_a_write_error) {
    // The size is in KiB. The file system is shared by both rounds of the loop and therefore has
    // to be emptied between them.
    panel_scenario::small_file_system small(64);
    if (!small.ok()) GTEST_SKIP() << "needs a small file system of its own (root)";
    // With 200,000 bytes the 20,000-byte filler leaves room for the first piece of 30,000 but not
    // for a second. With 100 bytes the filler asks for the full 64 KiB, so even that small piece
    // finds no room.
    for (size_t source_bytes : {size_t(200000), size_t(100)}) {
        run_scenario([&](const scratch_directory& scratch) {
            machine::options o;
            o.drives = "C=" + scratch.make("c") + ";D=" + small.path();
            o.start_directory = scratch.at("c");
            ASSERT_TRUE(start_torv(o));
            // What the pieces cannot have: all but a few blocks taken.
            std::ofstream(small.path() + "/filler", std::ios::binary)
                << std::string(source_bytes > 1000 ? 20000 : 64 * 1024, 'f');
            scratch.write("c/report.txt", pattern_bytes(source_bytes));
            split_report(30000, 1);
            EXPECT_EQ(error_code, error::write_error) << source_bytes;
            fs::remove(small.path() + "/filler");
        });
        // Pieces left from this round would take up space in the next and change which piece
        // fails.
        for (const auto& entry : fs::directory_iterator(small.path()))
            fs::remove(entry.path());
    }
}

}  // namespace

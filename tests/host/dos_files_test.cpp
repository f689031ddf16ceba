// Files through DOS handles and names: round trips, sizes, seeks,
// attributes, times, confinement to the drive, and DOS's error codes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <algorithm>
#include <set>

#include <ctime>

#include "dos_fixture.h"
#include "platform/dos_stream.h"

namespace {

using namespace dos_test;
namespace faults = host::dos::faults;
using host::dos::host_call;

// Calls the DOS file services on drives C and D, which stand for the sandbox's host directories c
// and d, and compares what they report with what the host's file system holds. SetUp prepares the
// sandbox and starts the host on those drives; a test then plants files on the host and reaches
// them by DOS path, or the other way round. Results come back as a carry flag and ax: a handle,
// count or attribute on success, an error code when carry is set, so ax means little until carry
// is known. Searches answer through the record set as the DTA, and handles stay taken until
// closed.
class dos_files : public sandbox {
protected:
    void SetUp() override {
        // The base goes first because the directory and the drive table below are set up inside
        // the sandbox it prepares.
        sandbox::SetUp();
        c = dir("c");
        start("C=c;D=d");
    }

    // A failed create is reported here with its path and code, but the check is not fatal: the
    // test goes on with ax as if it were a handle, so later failures may only follow from this
    // one.
    uint16_t create(const char* path) {
        dos_result h = dos_create(path, 0);
        EXPECT_FALSE(h.carry) << path << " error " << h.ax;
        return h.ax;
    }

    // The text must not be empty, because a write of zero bytes cuts the file instead, and must
    // fit a 16-bit count. A longer text is caught by the second check: 65536 bytes would be asked
    // for as 0 and ax would not match. A fatal check leaves this helper, not the calling test.
    void write(uint16_t handle, const std::string& text) {
        dos_result n = dos_write(handle, text.data(), static_cast<uint16_t>(text.size()));
        ASSERT_FALSE(n.carry);
        ASSERT_EQ(n.ax, text.size());
    }

    // A failed open comes back as text, such as "<error 2>", so that a comparison with the
    // expected contents prints the DOS code. The handle is closed again, which keeps repeated
    // reads from using up the handle table.
    std::string read_all(const char* path) {
        dos_result h = dos_open(path, 0);
        if (h.carry) return "<error " + std::to_string(h.ax) + ">";
        std::string out;
        char buffer[4096];
        for (;;) {
            dos_result n = dos_read(h.ax, buffer, sizeof buffer);
            // A failing read ends the loop just as the end of the file does, so it shows as text
            // that is too short.
            if (n.carry || n.ax == 0) break;
            out.append(buffer, n.ax);
        }
        EXPECT_FALSE(dos_close(h.ax).carry);
        return out;
    }

    fs::path c;
};

// The copy engine's way: open the source, create the target by the
// source's DOS name, write, set the time, close.
void copy_by_dos(const std::string& from, const std::string& to) {
    dos_result in = dos_open(from.c_str(), 0);
    ASSERT_FALSE(in.carry) << from;
    uint16_t time, date;
    // The source's time is fetched up front, to be put on the target once the data is written.
    ASSERT_FALSE(dos_get_file_time(in.ax, time, date).carry);
    dos_result out = dos_create(to.c_str(), 0);
    ASSERT_FALSE(out.carry) << to;
    char buffer[512];
    for (;;) {
        dos_result n = dos_read(in.ax, buffer, sizeof buffer);
        ASSERT_FALSE(n.carry);
        if (n.ax == 0) break;
        // The count written must equal the count read, so a short write ends the copy here and is
        // not mistaken for a full one.
        ASSERT_EQ(dos_write(out.ax, buffer, n.ax).ax, n.ax);
    }
    // The time is set after the last write, since writing gives the file a new modification time,
    // and before the close, since the service works on a handle.
    EXPECT_FALSE(dos_set_file_time(out.ax, time, date).carry);
    EXPECT_FALSE(dos_close(out.ax).carry);
    EXPECT_FALSE(dos_close(in.ax).carry);
}

// A set, because the host lists a directory in no fixed order. It holds the names of one level,
// subdirectories included, without descending into them.
std::set<std::string> host_names_in(const fs::path& directory) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory))
        names.insert(entry.path().filename().string());
    return names;
}

TEST_F(dos_files, copies_keep_their_host_names_where_that_is_safe) {
    fs::path d = root / "d";
    write_host_file(d / "Quarterly Report 2025.pdf", "last year");
    write_host_file(d / "Quarterly Report 2026.pdf", "report");
    write_host_file(d / "plain.txt", "plain");
    fs::create_directories(c / "sub");
    // The listing fixes which alias means which file before anything is copied: the 2025 report is
    // QUARTE~1.PDF and the 2026 one QUARTE~2.PDF. The copies below depend on these numbers.
    ASSERT_EQ(names_of(find_all("D:\\*.*", 0)),
              (std::vector<std::string>{"QUARTE~1.PDF", "QUARTE~2.PDF", "PLAIN.TXT"}));

    // The target has no long name yet, so a number counted afresh would be ~1, as the lone report
    // in CLASH gets below. Finding the copy as QUARTE~2.PDF therefore shows that it kept the alias
    // it was created by along with the long name.
    copy_by_dos("D:\\QUARTE~2.PDF", "C:\\QUARTE~2.PDF");
    copy_by_dos("D:\\QUARTE~2.PDF", "C:\\SUB\\QUARTE~2.PDF");
    copy_by_dos("D:\\PLAIN.TXT", "C:\\PLAIN.TXT");
    EXPECT_EQ(host_names_in(c), (std::set<std::string>{"Quarterly Report 2026.pdf", "plain.txt", "sub"}));
    EXPECT_EQ(read_host_file(c / "sub" / "Quarterly Report 2026.pdf"), "report");
    // Every later call by the 8.3 name reaches the copy: the find, the
    // time set through the handle, a read.
    auto copied = find_all("C:\\*.PDF", 0);
    auto original = find_all("D:\\QUARTE~2.PDF", 0);
    ASSERT_EQ(copied.size(), 1u);
    EXPECT_EQ(copied[0].name, std::string("QUARTE~2.PDF"));
    // The two files carry the same stamp because the copy set it through the target's handle; a
    // target left with its creation time would differ here.
    EXPECT_EQ(copied[0].date, original[0].date);
    EXPECT_EQ(copied[0].time, original[0].time);
    EXPECT_EQ(read_all("C:\\QUARTE~2.PDF"), "report");

    // Where a different file holds the long name, or the alias was given to
    // another name, the 8.3 name is made and nothing is lost.
    fs::create_directories(c / "clash");
    // The long name the copy would take is already held by a file with other contents, and that
    // file is listed as ~1. Creating ~2 must neither open nor truncate it, so the copy lands under
    // the 8.3 name in lower case.
    write_host_file(c / "clash" / "Quarterly Report 2026.pdf", "another file");
    ASSERT_EQ(names_of(find_all("C:\\CLASH\\*.*", 0)), std::vector<std::string>{"QUARTE~1.PDF"});
    copy_by_dos("D:\\QUARTE~2.PDF", "C:\\CLASH\\QUARTE~2.PDF");
    EXPECT_EQ(read_host_file(c / "clash" / "Quarterly Report 2026.pdf"), "another file");
    EXPECT_EQ(read_host_file(c / "clash" / "quarte~2.pdf"), "report");
    EXPECT_EQ(read_all("C:\\CLASH\\QUARTE~2.PDF"), "report");

    fs::create_directories(c / "taken");
    write_host_file(c / "taken" / "Quarterly Report 1999.pdf", "old");
    // The search has to come before the removal: it is what ties QUARTE~1.PDF to the 1999 report
    // in this directory.
    ASSERT_EQ(names_of(find_all("C:\\TAKEN\\*.*", 0)), std::vector<std::string>{"QUARTE~1.PDF"});
    fs::remove(c / "taken" / "Quarterly Report 1999.pdf");
    // Here the alias means the 2025 report on D but the removed 1999 report in TAKEN. The target
    // directory's own meaning wins, so the new file takes the 1999 name and holds the 2025
    // report's text, "last year".
    copy_by_dos("D:\\QUARTE~1.PDF", "C:\\TAKEN\\QUARTE~1.PDF");
    EXPECT_EQ(host_names_in(c / "taken"), std::set<std::string>{"Quarterly Report 1999.pdf"})
        << "the alias keeps naming the file it named";
    EXPECT_EQ(read_all("C:\\TAKEN\\QUARTE~1.PDF"), "last year");

    // No file on D has the alias ~9, so there is no long name to carry over and the name is used
    // as given, in lower case.
    uint16_t h = create("C:\\QUARTE~9.PDF");
    EXPECT_FALSE(dos_close(h).carry);
    EXPECT_TRUE(fs::exists(c / "quarte~9.pdf"));
}

TEST_F(dos_files, a_directory_made_under_the_name_of_the_one_found_keeps_its_host_name) {
    fs::path d = root / "d";
    fs::create_directories(d / "Project Files" / "Old Drafts");
    fs::create_directories(d / "data");
    dos_find_record record{};
    dos_set_dta(&record);
    // Making a directory has no source handle to take a host name from; the link is the entry the
    // last search returned. Each dos_make_dir below therefore depends on the search just before
    // it.
    ASSERT_FALSE(dos_find_first("D:\\PROJEC~1", dos_attr::directory).carry);
    ASSERT_STREQ(record.name, "PROJEC~1");
    EXPECT_FALSE(dos_make_dir("C:\\PROJEC~1").carry);
    ASSERT_FALSE(dos_find_first("D:\\PROJEC~1\\*.*", dos_attr::directory).carry);
    // A subdirectory's listing starts with "." and "..", which are stepped over to reach the real
    // entry. The fatal check also ends the loop should the search run out.
    while (record.name[0] == '.')
        ASSERT_FALSE(dos_find_next().carry);
    ASSERT_STREQ(record.name, "OLDDRA~1");
    // The parent is named by its alias on C, so this also shows that PROJEC~1 leads to "Project
    // Files" there.
    EXPECT_FALSE(dos_make_dir("C:\\PROJEC~1\\OLDDRA~1").carry);
    EXPECT_TRUE(fs::is_directory(c / "Project Files" / "Old Drafts"));
    // A plain name, or a name the last search did not return, as today.
    ASSERT_FALSE(dos_find_first("D:\\DATA", dos_attr::directory).carry);
    EXPECT_FALSE(dos_make_dir("C:\\DATA").carry);
    // The last search returned DATA, so PROJEC~2 matches nothing found and becomes the plain
    // lower-case projec~2, beside the long-named directory that holds ~1.
    EXPECT_FALSE(dos_make_dir("C:\\PROJEC~2").carry);
    EXPECT_EQ(host_names_in(c), (std::set<std::string>{"Project Files", "data", "projec~2"}));
}

TEST_F(dos_files, create_find_open_rename_and_delete_round_trip) {
    uint16_t h = create("C:\\NOTES.TXT");
    write(h, "first");
    ASSERT_FALSE(dos_close(h).carry);
    EXPECT_EQ(read_host_file(c / "notes.txt"), "first");

    // Create again truncates.
    h = create("c:\\notes.txt");
    write(h, "2nd");
    ASSERT_FALSE(dos_close(h).carry);
    auto found = find_all("C:\\*.TXT", 0);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].name, "NOTES.TXT");
    // Three bytes for "2nd": without the truncation the two bytes left of "first" would make it
    // five.
    EXPECT_EQ(found[0].size, 3u);
    // The file was created with attribute 0; the archive bit comes from its being made and
    // written.
    EXPECT_EQ(found[0].attr, dos_attr::archive);

    ASSERT_FALSE(dos_make_dir("C:\\SUB").carry);
    // A rename may name another directory on the same drive, which moves the file. Across drives
    // it is refused, as the error cases further down check.
    ASSERT_FALSE(dos_rename("C:\\NOTES.TXT", "C:\\SUB\\MOVED.TXT").carry);
    EXPECT_FALSE(fs::exists(c / "notes.txt"));
    EXPECT_EQ(read_all("C:\\SUB\\MOVED.TXT"), "2nd");
    EXPECT_EQ(read_host_file(c / "sub" / "moved.txt"), "2nd");

    // A host file with a long name, by its alias.
    write_host_file(c / "sub" / "Quarterly Report.text", "q");
    // The alias keeps six characters of the name and three of the extension, so "Quarterly
    // Report.text" becomes QUARTE~1.TEX. No search ran in SUB first: opening by the alias is
    // enough to resolve it.
    EXPECT_EQ(read_all("C:\\SUB\\QUARTE~1.TEX"), "q");
    ASSERT_FALSE(dos_rename("C:\\SUB\\QUARTE~1.TEX", "C:\\SUB\\Q1.TXT").carry);
    EXPECT_EQ(read_host_file(c / "sub" / "q1.txt"), "q");
    ASSERT_FALSE(dos_delete("C:\\SUB\\Q1.TXT").carry);
    ASSERT_FALSE(dos_delete("C:\\SUB\\MOVED.TXT").carry);
    // The files go first, since a directory that still holds something is not removed.
    ASSERT_FALSE(dos_remove_dir("C:\\SUB").carry);
    EXPECT_TRUE(fs::is_empty(c));
}

TEST_F(dos_files, sizes_seeks_and_zero_byte_writes) {
    uint16_t h = create("C:\\DATA.BIN");
    write(h, "0123456789");
    uint32_t position = 0;
    // Method 0 counts from the start, 1 from the position and 2 from the end. On these ten bytes:
    // 0+4 is 4, 4+2 is 6, 10-1 is 9, then back to 5 for the cut.
    ASSERT_FALSE(dos_seek(h, 0, 4, position).carry);
    EXPECT_EQ(position, 4u);
    ASSERT_FALSE(dos_seek(h, 1, 2, position).carry);
    EXPECT_EQ(position, 6u);
    ASSERT_FALSE(dos_seek(h, 2, -1, position).carry);
    EXPECT_EQ(position, 9u);
    ASSERT_FALSE(dos_seek(h, 0, 5, position).carry);
    // Zero bytes cut the file at the position.
    dos_result n = dos_write(h, "", 0);
    EXPECT_FALSE(n.carry);
    EXPECT_EQ(n.ax, 0);
    // Seeking to the end with offset 0 reads the size, here 5 after the cut.
    ASSERT_FALSE(dos_seek(h, 2, 0, position).carry);
    EXPECT_EQ(position, 5u);
    // Before the start is refused and moves nothing.
    EXPECT_TRUE(dos_seek(h, 1, -100, position).carry);
    // Methods stop at 2, so 3 is an error whatever the offset.
    EXPECT_TRUE(dos_seek(h, 3, 0, position).carry);
    ASSERT_FALSE(dos_close(h).carry);
    EXPECT_EQ(read_host_file(c / "data.bin"), "01234");
}

// Reads and writes after seeks of every kind land where the handle's
// position is, though a seek from the start or from the position moves
// the handle alone: the descriptor is put there only when a write needs
// it, and a read away from it is a positioned one.
TEST_F(dos_files, reads_and_writes_go_where_the_seeks_put_the_handle) {
    // Steps on a file that holds "0123456789", the handle at its start:
    // "s<method> <offset>" seeks, "r<count>=<bytes>" reads and expects,
    // "w<bytes>" writes, "t" writes zero bytes.
    struct seek_case {
        const char* what;
        std::vector<std::string> steps;
        // What the host file must hold after the close, with "_" for each zero byte.
        const char* file;
    };
    // Each row mixes reads, writes and seeks so that a descriptor left where the last transfer
    // ended would write in the wrong place. In "back and forth before a write" the position goes
    // 8, 2, 3, and Q must replace the byte at 3, giving 012Q456789.
    const seek_case cases[] = {
        {"read from a seek, then write on", {"s0 3", "r2=34", "r2=56", "wab"}, "0123456ab9"},
        {"write, step back over it, read it back, write on",
         {"s2 0", "wABCD", "s1 -4", "r4=ABCD", "wEF"},
         "0123456789ABCDEF"},
        {"from the end, then from the start", {"s2 -2", "r1=8", "s0 1", "r3=123", "wx"}, "0123x56789"},
        {"a write where a read left the handle", {"r4=0123", "s1 -2", "wyz", "r2=45"}, "01yz456789"},
        {"back and forth before a write", {"s0 8", "s1 -6", "s1 1", "wQ"}, "012Q456789"},
        {"a read past the end finds nothing, a write there leaves a gap",
         {"s0 12", "r4=", "w!"},
         "0123456789__!"},
        {"zero bytes cut the file at a seek's position", {"r5=01234", "s1 -2", "t"}, "012"},
    };
    for (const seek_case& k : cases) {
        SCOPED_TRACE(k.what);
        // The file is written anew for every row, since the rows change it.
        write_host_file(c / "data.bin", "0123456789");
        dos_result opened = dos_open("C:\\DATA.BIN", 2);
        ASSERT_FALSE(opened.carry);
        uint16_t h = opened.ax;
        for (const std::string& step : k.steps) {
            SCOPED_TRACE(step);
            if (step[0] == 's') {
                uint32_t position = 0;
                // "s1 -4" splits into the method digit at index 1 and the signed offset from index
                // 3 on: method 1, offset -4.
                EXPECT_FALSE(
                    dos_seek(h, static_cast<uint8_t>(step[1] - '0'), std::stoi(step.substr(3)), position)
                        .carry);
            } else if (step[0] == 'r') {
                // In "r4=ABCD" the sign is at index 2, so the count is the text between, 4, and
                // the expected bytes follow it. "r4=" expects nothing: the read succeeds with a
                // count of 0.
                std::size_t equals = step.find('=');
                // Room for the largest count a step may ask for; a row reading more than 16 bytes
                // at once needs a larger buffer.
                char bytes[16] = {};
                dos_result n =
                    dos_read(h, bytes, static_cast<uint16_t>(std::stoi(step.substr(1, equals - 1))));
                ASSERT_FALSE(n.carry);
                EXPECT_EQ(std::string(bytes, n.ax), step.substr(equals + 1));
            } else if (step[0] == 'w') {
                write(h, step.substr(1));
            } else {
                EXPECT_FALSE(dos_write(h, "", 0).carry);
            }
        }
        ASSERT_FALSE(dos_close(h).carry);
        // "_" stands for a byte of the gap, which reads as zero.
        std::string expected = k.file;
        // The zeros are put in after the string is built, because a string made from a C string
        // ends at its first zero byte and would lose the rest of the file.
        std::replace(expected.begin(), expected.end(), '_', '\0');
        EXPECT_EQ(read_host_file(c / "data.bin"), expected);
    }
}

// A copy that verifies steps back over every block it wrote and reads it
// back: the step is the handle's alone, the read-back a positioned read,
// and the next block's write goes on from the descriptor where it is.
TEST_F(dos_files, reading_back_a_block_just_written_asks_no_seek) {
    uint16_t h = create("C:\\COPY.BIN");
    // Counting starts after the create, so the host calls that make the file do not enter the
    // totals.
    count_host_calls();
    const std::string blocks[] = {"first block", "second", "third and last"};
    for (const std::string& block : blocks) {
        write(h, block);
        uint32_t position = 0;
        // The size is unsigned, so it is converted before it is negated. For "first block" the
        // step is -11, from 11 back to 0, and the read returns the position to 11 for the next
        // block.
        ASSERT_FALSE(dos_seek(h, 1, -static_cast<int32_t>(block.size()), position).carry);
        char back[32] = {};
        dos_result n = dos_read(h, back, static_cast<uint16_t>(block.size()));
        ASSERT_FALSE(n.carry);
        EXPECT_EQ(std::string(back, n.ax), block);
    }
    // One write and one positioned read per block, and no seek at all: the positioned read leaves
    // the descriptor at the end of the block, where the next write belongs.
    EXPECT_EQ(faults::uses(host_call::lseek), 0u);
    EXPECT_EQ(faults::uses(host_call::pread), std::size(blocks));
    EXPECT_EQ(faults::uses(host_call::write), std::size(blocks));
    // The counts are taken before this reset; the close and the host's own read of the file come
    // after it and are not part of them.
    faults::reset();
    ASSERT_FALSE(dos_close(h).carry);
    EXPECT_EQ(read_host_file(c / "copy.bin"), "first blocksecondthird and last");
}

TEST_F(dos_files, sizes_of_four_gibibytes_and_more_are_capped) {
    fs::path big = c / "big.img";
    write_host_file(big, "");
    // The overload with an error code does not throw, so a file system that refuses the size leads
    // to a skip and not to a failure.
    std::error_code error;
    // The shift is done in 64 bits, as 5 << 30 does not fit an int. The result, 5368709120, lies
    // above 4294967295, the largest size a 32-bit field can hold.
    fs::resize_file(big, (uint64_t{5} << 30), error);
    if (error) GTEST_SKIP() << "the file system cannot hold a sparse 5 GiB file: " << error.message();
    auto found = find_all("C:\\BIG.IMG", 0);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].size, 0xFFFFFFFFu);
    dos_result h = dos_open("C:\\BIG.IMG", 0);
    ASSERT_FALSE(h.carry);
    uint32_t position = 0;
    // The real end is beyond 32 bits, so the reported position is capped like the size in the
    // search record.
    ASSERT_FALSE(dos_seek(h.ax, 2, 0, position).carry);
    EXPECT_EQ(position, 0xFFFFFFFFu);
    // The bits of this offset are -16 as a signed number, but from the start of the file they
    // count as unsigned, so positions from 2 GiB up to 4 GiB can be reached.
    ASSERT_FALSE(dos_seek(h.ax, 0, static_cast<int32_t>(0xFFFFFFF0u), position).carry);
    EXPECT_EQ(position, 0xFFFFFFF0u);
    EXPECT_FALSE(dos_close(h.ax).carry);
}

TEST_F(dos_files, paths_never_leave_their_drive) {
    // This file sits one level above drive C's directory, just where a ".." that climbed out of
    // the root would find it.
    write_host_file(root / "secret.txt", "outside");
    write_host_file(c / "inside.txt", "inside");
    for (const char* path : {"C:\\..\\secret.txt", "C:..\\..\\SECRET.TXT", "C:\\.\\..\\..\\..\\SECRET.TXT",
                             "C:/../secret.txt"}) {
        dos_result h = dos_open(path, 0);
        EXPECT_TRUE(h.carry) << path;
        // At the root ".." stays at the root, so each path comes down to SECRET.TXT in C's own
        // root. The directory is there and the name is not, hence file not found and not path not
        // found.
        EXPECT_EQ(h.ax, dos_error::file_not_found) << path;
    }
    // The same surplus ".." in front of a name that does exist opens it, so the climb is absorbed
    // and not refused.
    EXPECT_EQ(read_all("C:\\..\\..\\INSIDE.TXT"), "inside");
    ASSERT_FALSE(dos_change_dir("C:\\..").carry);
    char cwd[64];
    // Drives are numbered from 1 here, so 3 is C; 0 would mean the current drive.
    ASSERT_FALSE(dos_get_current_dir(3, cwd).carry);
    EXPECT_STREQ(cwd, "");
    EXPECT_FALSE(dos_make_dir("C:\\..\\ESCAPE").carry);
    EXPECT_TRUE(fs::is_directory(c / "escape"));
    EXPECT_FALSE(fs::exists(root / "escape"));
}

TEST_F(dos_files, attributes_round_trip) {
    write_host_file(c / "plain.txt", "p");
    // A leading dot makes a host file hidden to DOS; the alias drops the dot, giving HIDDEN~1.
    write_host_file(c / ".hidden", "h");
    EXPECT_EQ(dos_get_attributes("C:\\PLAIN.TXT").ax, dos_attr::archive);
    EXPECT_EQ(dos_get_attributes("C:\\HIDDEN~1").ax, dos_attr::archive | dos_attr::hidden);

    ASSERT_FALSE(dos_set_attributes("C:\\PLAIN.TXT", dos_attr::read_only | dos_attr::archive).carry);
    // Read-only is kept as the host's own permission: setting it takes away the owner's write bit,
    // and clearing it below gives the bit back.
    EXPECT_EQ(fs::status(c / "plain.txt").permissions() & fs::perms::owner_write, fs::perms::none);
    EXPECT_EQ(dos_get_attributes("C:\\PLAIN.TXT").ax, dos_attr::read_only | dos_attr::archive);
    // DOS refuses to write or delete a read-only file, whoever runs it.
    EXPECT_EQ(dos_open("C:\\PLAIN.TXT", 1).ax, dos_error::access_denied);
    EXPECT_EQ(dos_create("C:\\PLAIN.TXT", 0).ax, dos_error::access_denied);
    EXPECT_EQ(dos_delete("C:\\PLAIN.TXT").ax, dos_error::access_denied);
    ASSERT_FALSE(dos_set_attributes("C:\\PLAIN.TXT", dos_attr::archive).carry);
    EXPECT_NE(fs::status(c / "plain.txt").permissions() & fs::perms::owner_write, fs::perms::none);
    // The directory bit says what an entry is and cannot be given to a file.
    EXPECT_EQ(dos_set_attributes("C:\\PLAIN.TXT", dos_attr::directory).ax, dos_error::access_denied);

    uint8_t kept = dos_attr::hidden | dos_attr::system;
    // The call must succeed even where hidden and system cannot be stored; what follows is skipped
    // there, because the permission bits have no place for them.
    ASSERT_FALSE(dos_set_attributes("C:\\PLAIN.TXT", kept).carry);
    char value[16];
    if (getxattr((c / "plain.txt").c_str(), "user.DOSATTRIB", value, sizeof value) < 0)
        GTEST_SKIP() << "no extended attributes here; hidden and system cannot be kept";
    EXPECT_EQ(dos_get_attributes("C:\\PLAIN.TXT").ax, kept);
    // Writing marks the file archived again, as DOS does.
    dos_result h = dos_open("C:\\PLAIN.TXT", 2);
    ASSERT_FALSE(h.carry);
    // The stored attributes lack the archive bit, so its presence after the close can only come
    // from this write.
    write(h.ax, "more");
    ASSERT_FALSE(dos_close(h.ax).carry);
    EXPECT_EQ(dos_get_attributes("C:\\PLAIN.TXT").ax, kept | dos_attr::archive);
    // Created with attributes.
    dos_result made = dos_create("C:\\MADE.SYS", dos_attr::hidden | dos_attr::read_only);
    ASSERT_FALSE(made.carry);
    // Read-only binds later opens, not the handle that created the file, so a program can fill a
    // file it makes read-only from the start.
    write(made.ax, "through the handle that made it");
    ASSERT_FALSE(dos_close(made.ax).carry);
    EXPECT_EQ(dos_get_attributes("C:\\MADE.SYS").ax,
              dos_attr::hidden | dos_attr::read_only | dos_attr::archive);
}

TEST_F(dos_files, date_and_time_round_trip_in_local_time) {
    uint16_t h = create("C:\\STAMP.TXT");
    // 2001-02-03 04:05:06
    uint16_t date = (2001 - 1980) << 9 | 2 << 5 | 3;
    // Hours, minutes and seconds in 5, 6 and 5 bits. Seconds are stored in steps of two, so the 3
    // stands for 6 seconds, and an odd second could not come back unchanged.
    uint16_t time = 4 << 11 | 5 << 5 | 3;
    ASSERT_FALSE(dos_set_file_time(h, time, date).carry);
    uint16_t got_time = 0, got_date = 0;
    ASSERT_FALSE(dos_get_file_time(h, got_time, got_date).carry);
    EXPECT_EQ(got_date, date);
    EXPECT_EQ(got_time, time);
    // The stamp is looked at on the host after the close, so the close must not replace the time
    // that was set.
    ASSERT_FALSE(dos_close(h).carry);
    struct stat st;
    ASSERT_EQ(stat((c / "stamp.txt").c_str(), &st), 0);
    tm local;
    // DOS stamps have no time zone and mean local time, so the host's stamp is broken down as
    // local time before the fields are compared.
    localtime_r(&st.st_mtim.tv_sec, &local);
    EXPECT_EQ(local.tm_year + 1900, 2001);
    EXPECT_EQ(local.tm_hour, 4);
    EXPECT_EQ(local.tm_sec, 6);
    EXPECT_EQ(find_all("C:\\STAMP.TXT", 0).at(0).date, date);

    // Outside DOS's years the time is clamped, not wrapped.
    struct clamp_case {
        time_t host;
        uint16_t date;
        uint16_t time;
    };
    // The first of January 2200: years count from 1900, the month is left at 0 for January, and -1
    // lets mktime decide about daylight saving time.
    tm far_future{};
    far_future.tm_year = 2200 - 1900;
    far_future.tm_mday = 1;
    far_future.tm_isdst = -1;
    // 365 days after the epoch is in early 1971 or just before it by local time, so it becomes
    // DOS's first moment, 1980-01-01 00:00:00 (date 0x0021). The year 2200 becomes the last one,
    // 2107-12-31 23:59:58: 127 years after 1980, and 0xBF7D is 23, 59 and 29 steps of two seconds.
    for (const clamp_case& k : {clamp_case{86400 * 365, 0x0021, 0x0000},
                                clamp_case{mktime(&far_future), (127 << 9) | (12 << 5) | 31, 0xBF7D}}) {
        // The stamp is set on the host directly, as the DOS service has no way to express a year
        // outside its range.
        timespec times[2] = {{k.host, 0}, {k.host, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, (c / "stamp.txt").c_str(), times, 0), 0);
        auto found = find_all("C:\\STAMP.TXT", 0);
        EXPECT_EQ(found.at(0).date, k.date);
        EXPECT_EQ(found.at(0).time, k.time);
    }
}

TEST_F(dos_files, bad_input_gets_the_dos_error) {
    write_host_file(c / "file.txt", "f");
    fs::create_directories(c / "dir");
    fs::create_directories(c / "full");
    write_host_file(c / "full" / "x", "x");
    // Six names of 8 and one of 9: a directory path of exactly 63 characters.
    std::string deep = "C:";
    for (const char* name :
         {"DIRNAME0", "DIRNAME1", "DIRNAME2", "DIRNAME3", "DIRNAME4", "DIRNAME5", "DIRNAM6.X"}) {
        // Each pass makes one level under the one before. Without "C:\" the path comes to six
        // names of 8, one of 9 and six separators: 48 + 9 + 6 = 63.
        deep += std::string("\\") + name;
        ASSERT_FALSE(dos_make_dir(deep.c_str()).carry) << deep;
    }
    // The last name becomes DIRNAM6.XY, still a valid 8.3 name, so the 64th character is all there
    // is to refuse.
    std::string one_more = deep.substr(0, deep.size() - 1) + "XY";

    struct error_case {
        const char* what;
        dos_result result;
        uint16_t error;
    };
    // The calls run while this table is built, in the order written, before the first check. Each
    // is expected to fail and change nothing, so a call that wrongly succeeded could also upset
    // the rows after it.
    const error_case cases[] = {
        {"open a missing file", dos_open("C:\\NONE.TXT", 0), dos_error::file_not_found},
        {"open in a missing directory", dos_open("C:\\NODIR\\FILE.TXT", 0), dos_error::path_not_found},
        {"open through a file", dos_open("C:\\FILE.TXT\\X", 0), dos_error::path_not_found},
        {"open a wild card", dos_open("C:\\*.TXT", 0), dos_error::file_not_found},
        {"open a name too long", dos_open("C:\\FILENAMELONG.TXT", 0), dos_error::file_not_found},
        {"open an extension too long", dos_open("C:\\FILE.TEXT", 0), dos_error::file_not_found},
        {"open a forbidden character", dos_open("C:\\FI|E.TXT", 0), dos_error::file_not_found},
        {"open a directory", dos_open("C:\\DIR", 0), dos_error::access_denied},
        {"open with access 3", dos_open("C:\\FILE.TXT", 3), dos_error::invalid_access},
        {"a drive beyond the last", dos_open("Q:\\FILE.TXT", 0), dos_error::path_not_found},
        {"a drive letter outside A-Z", dos_open("1:\\FILE.TXT", 0), dos_error::path_not_found},
        {"create a wild card", dos_create("C:\\A?.TXT", 0), dos_error::path_not_found},
        {"create in a missing directory", dos_create("C:\\NODIR\\NEW.TXT", 0), dos_error::path_not_found},
        {"create over a directory", dos_create("C:\\DIR", 0), dos_error::access_denied},
        {"create a directory entry", dos_create("C:\\NEW", dos_attr::directory), dos_error::access_denied},
        {"make an existing directory", dos_make_dir("C:\\DIR"), dos_error::access_denied},
        {"make a directory over a file", dos_make_dir("C:\\FILE.TXT"), dos_error::access_denied},
        {"make a directory too deep", dos_make_dir((deep + "\\X").c_str()), dos_error::path_not_found},
        {"make a 64-character directory", dos_make_dir(one_more.c_str()), dos_error::path_not_found},
        {"remove a missing directory", dos_remove_dir("C:\\NODIR"), dos_error::path_not_found},
        {"remove a full directory", dos_remove_dir("C:\\FULL"), dos_error::access_denied},
        {"remove the root", dos_remove_dir("C:\\"), dos_error::access_denied},
        {"change to a file", dos_change_dir("C:\\FILE.TXT"), dos_error::path_not_found},
        {"delete a directory", dos_delete("C:\\DIR"), dos_error::access_denied},
        {"delete a missing file", dos_delete("C:\\NONE.TXT"), dos_error::file_not_found},
        {"delete a wild card", dos_delete("C:\\*.*"), dos_error::file_not_found},
        {"rename across drives", dos_rename("C:\\FILE.TXT", "D:\\FILE.TXT"), dos_error::not_same_device},
        {"rename onto a file", dos_rename("C:\\FILE.TXT", "C:\\FULL\\X"), dos_error::access_denied},
        {"rename a missing file", dos_rename("C:\\NONE.TXT", "C:\\NEW.TXT"), dos_error::file_not_found},
        {"rename to a bad name", dos_rename("C:\\FILE.TXT", "C:\\NEW.TEXT"), dos_error::path_not_found},
        {"attributes of nothing", dos_get_attributes("C:\\NONE.TXT"), dos_error::file_not_found},
        {"close a handle never opened", dos_close(17), dos_error::invalid_handle},
        {"close past the table", dos_close(400), dos_error::invalid_handle},
    };
    for (const error_case& k : cases) {
        EXPECT_TRUE(k.result.carry) << k.what;
        EXPECT_EQ(k.result.ax, k.error) << k.what;
    }
    // The refusals above were about one character too many: a path of exactly 63 can be made,
    // entered and reported.
    EXPECT_FALSE(dos_change_dir(deep.c_str()).carry);
    char cwd[64];
    // The service returns the path without drive and leading backslash, which is why "C:\" is put
    // back for the comparison. The buffer of 64 bytes is filled exactly: 63 characters and the
    // closing zero.
    ASSERT_FALSE(dos_get_current_dir(0, cwd).carry);
    EXPECT_EQ(std::string("C:\\") + cwd, deep);
    EXPECT_EQ(dos_remove_dir(deep.c_str()).ax, dos_error::current_directory);
    // The current directory is left again, as it cannot be removed while it is current.
    ASSERT_FALSE(dos_change_dir("C:\\").carry);

    uint8_t buffer[4];
    // The access given at the open binds the handle: 1 is write only, so reading fails, and 0 is
    // read only, so writing fails, though the file itself allows both.
    dos_result w = dos_open("C:\\FILE.TXT", 1);
    ASSERT_FALSE(w.carry);
    EXPECT_EQ(dos_read(w.ax, buffer, 4).ax, dos_error::access_denied);
    dos_result r = dos_open("C:\\FILE.TXT", 0);
    ASSERT_FALSE(r.carry);
    EXPECT_EQ(dos_write(r.ax, "x", 1).ax, dos_error::access_denied);
    EXPECT_FALSE(dos_close(w.ax).carry);
    EXPECT_FALSE(dos_close(r.ax).carry);
    // Once closed, the number is refused like one that was never given out.
    EXPECT_EQ(dos_read(r.ax, buffer, 4).ax, dos_error::invalid_handle);
    EXPECT_EQ(dos_read(400, buffer, 4).ax, dos_error::invalid_handle);
}

TEST_F(dos_files, the_handle_table_runs_out_as_under_dos) {
    write_host_file(c / "file.txt", "f");
    std::vector<uint16_t> open;
    dos_result h{};
    // The loop has its own bound, so a table without a limit fails the checks below and does not
    // run on.
    for (int i = 0; i < 40; ++i) {
        h = dos_open("C:\\FILE.TXT", 0);
        if (h.carry) break;
        open.push_back(h.ax);
    }
    EXPECT_TRUE(h.carry);
    EXPECT_EQ(h.ax, dos_error::too_many_open_files);
    // Of DOS's usual 20 handles per program, five are the standard ones, which leaves 15.
    EXPECT_EQ(open.size(), 15u);
    for (uint16_t handle : open)
        EXPECT_FALSE(dos_close(handle).carry);
    // Closing gives the entries back, so the same open that was refused with a full table works
    // again.
    EXPECT_FALSE(dos_open("C:\\FILE.TXT", 0).carry);
}

TEST_F(dos_files, streams_open_dos_paths) {
    std::FILE* out = dos_stream_open("C:\\STREAM.TXT", "wb");
    ASSERT_NE(out, nullptr);
    std::fputs("line\n", out);
    // The close writes out what the stream still buffers; the host's view of the file is complete
    // only after it.
    std::fclose(out);
    EXPECT_EQ(read_host_file(c / "stream.txt"), "line\n");
    std::FILE* append = dos_stream_open("c:\\stream.txt", "a");
    ASSERT_NE(append, nullptr);
    std::fputs("more\n", append);
    std::fclose(append);
    // Appending adds to the first line and does not replace it, and the line ends stay single
    // newlines without carriage returns, although this stream was opened without "b".
    EXPECT_EQ(read_all("C:\\STREAM.TXT"), "line\nmore\n");
    EXPECT_EQ(dos_stream_open("C:\\NONE.TXT", "rb"), nullptr);
    ASSERT_FALSE(dos_set_attributes("C:\\STREAM.TXT", dos_attr::read_only).carry);
    // The mode "r+b" also asks to write, so the read-only attribute refuses it, while plain
    // reading below still works.
    EXPECT_EQ(dos_stream_open("C:\\STREAM.TXT", "r+b"), nullptr);
    std::FILE* in = dos_stream_open("C:\\STREAM.TXT", "rb");
    ASSERT_NE(in, nullptr);
    std::fclose(in);
}

}  // namespace

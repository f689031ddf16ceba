// The copy engine over real files: sizes around the block, verify, the
// memory it needs, replaced and protected targets, attributes, full disks
// and failing media, and interrupt 24h as it was on every way out.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <string>

#include "errors/error_codes.h"
#include "fileops/copy_engine.h"
#include "fileops/transfer_state.h"
#include "platform/host/dos/linux/fault_seams.h"
#include "tests/host/dos_fixture.h"

namespace {

using namespace dos_test;
namespace faults = host::dos::faults;

// Runs copy_file and try_create against files in a sandbox directory served as drive C:, then
// looks at the results from both sides: bytes through the host's file system, stamps and
// attributes through DOS calls. Copies go through the fixture's copy(), which adds the checks on
// interrupt 24h to whatever code the test expects, 255 being success. The tests steer the engine
// through global state: the DOS memory limit, the progress hook, the fault seams and the interrupt
// vector. The fixture puts back the limit, the hook and the vector, while a test that sets a fault
// undoes it itself.
constexpr uint8_t critical_vector = 0x24;
// A stamp no fresh file has: 2001-02-03 04:05:06.
constexpr uint16_t old_date = ((2001 - 1980) << 9) | (2 << 5) | 3;
// DOS keeps seconds in units of two, so 6 is stored as 3 and the whole time is 0x20A3. An odd
// second could not be read back as it was written.
constexpr uint16_t old_time = (4 << 11) | (5 << 5) | (6 / 2);

// The tests compare the vector with this function's address, which differs from the engine's
// critical_error_handler, so a vector not given back shows up.
void user_handler(interrupt_frame& frame) {
    frame.ax = 3;
}

// The seed is fixed, so a failing case gives the same bytes on every run. Random content also
// makes blocks differ from one another, so a block written twice or in the wrong place does not
// pass as a good copy.
std::string pattern_bytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

struct stamp {
    uint16_t time = 0;
    uint16_t date = 0;
};

// A file that cannot be opened gives a stamp of zeros, which never equals old_date, so a check for
// the old date fails on a missing file.
stamp stamp_of(const char* path) {
    stamp s;
    dos_result h = dos_open(path, 0);
    if (h.carry) return s;
    (void)dos_get_file_time(h.ax, s.time, s.date);
    (void)dos_close(h.ax);
    return s;
}

// Opens for reading and writing, so the file must not be read-only yet. The ASSERTs need a void
// function, and they leave only this helper: the calling test runs on with the failure recorded.
void set_stamp(const char* path, uint16_t time, uint16_t date) {
    dos_result h = dos_open(path, 2);
    ASSERT_FALSE(h.carry) << path;
    ASSERT_FALSE(dos_set_file_time(h.ax, time, date).carry);
    ASSERT_FALSE(dos_close(h.ax).carry);
}

// 0xFFFF stands for a failed call. It equals none of the values expected here, and since all its
// bits are set it also fails the checks that mask out read_only and expect 0.
uint16_t attributes_of(const char* path) {
    dos_result a = dos_get_attributes(path);
    return a.carry ? 0xFFFF : a.ax;
}

// What the progress hook does in a test; set per test.
void (*on_block)(uint32_t) = nullptr;
// SetUp installs this as copy_progress for every test, and it passes the count on only when a test
// has set on_block. That is a plain function pointer, so a lambda put there cannot capture
// anything.
void progress(uint32_t bytes) {
    if (on_block) on_block(bytes);
}

class copy_engine : public sandbox {
protected:
    void SetUp() override {
        sandbox::SetUp();
        c = dir("c");
        dir("c/sub");
        start("C=c");
        host::dos_set_memory_limit(550 * 1024);
        // Saved before the test's handler replaces it, as TearDown needs it. Both steps follow
        // start(), and the test that calls start() a second time sets the handler again
        // afterwards.
        original_vector = dos_get_vector(critical_vector);
        dos_set_vector(critical_vector, user_handler);
        on_block = nullptr;
        copy_progress = progress;
    }
    // The hooks and the memory limit are globals that outlive the fixture, so a value left here
    // would reach the next test. The fixture's own changes are undone before the sandbox goes.
    void TearDown() override {
        copy_progress = nullptr;
        on_block = nullptr;
        host::dos_set_memory_limit(550 * 1024);
        dos_set_vector(critical_vector, original_vector);
        sandbox::TearDown();
    }

    // A source file of the given bytes with the old stamp.
    void source(const char* host_name, const std::string& bytes) {
        write_host_file(c / host_name, bytes);
        std::string dos_name = std::string("C:\\") + host_name;
        // The stamp comes after the content, because writing the file would give it a fresh date.
        set_stamp(dos_name.c_str(), old_time, old_date);
    }

    // A copy, checked for interrupt 24h given back and nothing pending.
    uint16_t copy(const char* from, const char* to, uint16_t verify = 0, uint16_t preserve = 0,
                  uint16_t plain = 0, uint16_t clear_first = 0) {
        // The parameters are numbers so that the tests' tables can pass 0 and 1; any value other
        // than zero turns the option on.
        uint16_t code = copy_file(from, to,
                                  {.verify = verify != 0,
                                   .preserve_attributes = preserve != 0,
                                   .plain_attributes = plain != 0,
                                   .clear_target_first = clear_first != 0});
        // EXPECT rather than ASSERT lets the code still be returned, and these checks run after
        // failed copies as well as good ones.
        EXPECT_EQ(dos_get_vector(critical_vector), user_handler) << from << " -> " << to;
        EXPECT_EQ(take_critical_code(), 0xFF) << "left pending";
        EXPECT_EQ(code >> 8, 0);
        return code;
    }

    fs::path c;
    dos_vector original_vector = nullptr;
};

TEST_F(copy_engine, sizes_around_the_block_copy_byte_for_byte_with_the_stamp) {
    // Exactly two 64 KiB blocks of DOS memory: a buffer not given back
    // would make a later copy fail with "Insuffient Memory".
    host::dos_set_memory_limit(2 * 65536);
    // The block is 32,768 bytes: an empty file, a single byte, one byte short of a block, one
    // block, two blocks, and three blocks with 1,696 bytes over. The target keeps its name, so the
    // empty file of the verify round replaces the 100,000 bytes left by the round before, which
    // shows that old content is cut off.
    const std::size_t sizes[] = {0, 1, 32767, 32768, 65536, 100000};
    for (uint16_t verify : {0, 1}) {
        for (std::size_t size : sizes) {
            SCOPED_TRACE("size " + std::to_string(size) + " verify " + std::to_string(verify));
            std::string bytes = pattern_bytes(size, static_cast<unsigned>(size));
            source("src.bin", bytes);
            ASSERT_EQ(copy("C:\\SRC.BIN", "C:\\SUB\\DST.BIN", verify), 255);
            EXPECT_EQ(read_host_file(c / "sub" / "dst.bin"), bytes);
            stamp s = stamp_of("C:\\SUB\\DST.BIN");
            EXPECT_EQ(s.date, old_date);
            EXPECT_EQ(s.time, old_time);
            // Without preserve a new target has the archive attribute alone.
            EXPECT_EQ(attributes_of("C:\\SUB\\DST.BIN"), dos_attr::archive);
            // The source is only read.
            EXPECT_EQ(stamp_of("C:\\SRC.BIN").date, old_date);
            EXPECT_EQ(read_host_file(c / "src.bin"), bytes);
        }
    }
}

TEST_F(copy_engine, a_fifty_megabyte_file_copies_whole_with_and_without_verify) {
    std::string bytes = pattern_bytes(50u << 20, 50);
    source("big.bin", bytes);
    uint32_t last_report = 0;
    int reports = 0;
    // The lambda can capture nothing, so it reaches this test's counters through static pointers,
    // which are set before the hook is.
    static uint32_t* seen;
    static int* count;
    seen = &last_report;
    count = &reports;
    on_block = [](uint32_t n) {
        // The handler stays ours for the whole transfer.
        EXPECT_EQ(dos_get_vector(critical_vector), critical_error_handler);
        // The count is a running total, and equal values are allowed because the empty last read
        // reports the same total again.
        EXPECT_GE(n, *seen);
        *seen = n;
        ++*count;
    };
    for (uint16_t verify : {0, 1}) {
        // The total starts from zero with each copy, so without this the second round would fail
        // the check in the hook.
        last_report = 0;
        reports = 0;
        ASSERT_EQ(copy("C:\\BIG.BIN", "C:\\SUB\\BIG.BIN", verify), 255);
        EXPECT_EQ(last_report, bytes.size());
        // 50 MiB holds 50 * 32 = 1,600 blocks of 32 KiB, and the read that finds the end makes
        // 1,601 reports.
        EXPECT_EQ(reports, 50 * 32 + 1) << "full blocks, then the empty last read";
        // Compared inside EXPECT_TRUE so that a failure does not print two strings of 50 MiB.
        EXPECT_TRUE(read_host_file(c / "sub" / "big.bin") == bytes);
        EXPECT_EQ(stamp_of("C:\\SUB\\BIG.BIN").date, old_date);
    }
}

TEST_F(copy_engine, verify_needs_sixty_four_kilobytes_of_dos_memory) {
    source("a.txt", "some text");
    // 48 KiB lies between the two needs: too little for verify's 64 KiB, enough for a copy without
    // it. The 16 KiB further down is too little even for that.
    host::dos_set_memory_limit(48 * 1024);
    EXPECT_EQ(copy("C:\\A.TXT", "C:\\SUB\\A.TXT", 1), error::insufficient_memory);
    EXPECT_FALSE(fs::exists(c / "sub" / "a.txt")) << "nothing is created without a buffer";
    EXPECT_EQ(copy("C:\\A.TXT", "C:\\SUB\\A.TXT", 0), 255);
    EXPECT_EQ(read_host_file(c / "sub" / "a.txt"), "some text");
    host::dos_set_memory_limit(16 * 1024);
    EXPECT_EQ(copy("C:\\A.TXT", "C:\\SUB\\B.TXT", 0), error::insufficient_memory);
}

TEST_F(copy_engine, a_protected_target_is_replaced_only_when_cleared_first) {
    source("a.txt", "new");
    for (uint16_t protection : {dos_attr::read_only, dos_attr::hidden, dos_attr::system}) {
        SCOPED_TRACE(protection);
        write_host_file(c / "sub" / "a.txt", "old");
        ASSERT_FALSE(dos_set_attributes("C:\\SUB\\A.TXT", protection | dos_attr::archive).carry);
        // Only read-only is checked for a refusal without clear-first; hidden and system are
        // checked only with it.
        if (protection == dos_attr::read_only) {
            EXPECT_EQ(copy("C:\\A.TXT", "C:\\SUB\\A.TXT", 0, 0, 0, 0), error::write_error);
            EXPECT_EQ(read_host_file(c / "sub" / "a.txt"), "old");
        }
        EXPECT_EQ(copy("C:\\A.TXT", "C:\\SUB\\A.TXT", 0, 0, 0, 1), 255);
        EXPECT_EQ(read_host_file(c / "sub" / "a.txt"), "new");
        EXPECT_EQ(attributes_of("C:\\SUB\\A.TXT"), dos_attr::archive);
        ASSERT_FALSE(dos_set_attributes("C:\\SUB\\A.TXT", 0).carry);
    }
    // Clear-first on a target that is not there is harmless.
    EXPECT_EQ(copy("C:\\A.TXT", "C:\\SUB\\FRESH.TXT", 0, 0, 0, 1), 255);
    EXPECT_EQ(read_host_file(c / "sub" / "fresh.txt"), "new");
}

TEST_F(copy_engine, attributes_follow_preserve_and_plain) {
    struct attribute_case {
        uint16_t source;
        uint16_t preserve, plain;
        uint16_t target;
    };
    const uint16_t hidden_system = dos_attr::hidden | dos_attr::system | dos_attr::archive;
    const uint16_t read_only = dos_attr::read_only | dos_attr::archive;
    // Preserve carries the source's attributes over exactly, so hidden alone arrives without
    // archive, but a source with none at all gives a target with archive. Plain wins when both are
    // set.
    const attribute_case cases[] = {
        {hidden_system, 1, 0, hidden_system},       {read_only, 1, 0, read_only},
        {dos_attr::hidden, 1, 0, dos_attr::hidden}, {hidden_system, 0, 0, dos_attr::archive},
        {read_only, 0, 0, dos_attr::archive},       {hidden_system, 1, 1, dos_attr::archive},
        {read_only, 1, 1, dos_attr::archive},       {0, 1, 0, dos_attr::archive},
    };
    int n = 0;
    for (const attribute_case& k : cases) {
        SCOPED_TRACE(n);
        std::string name = "s" + std::to_string(n) + ".txt";
        std::string from = "C:\\S" + std::to_string(n) + ".TXT";
        std::string to = "C:\\SUB\\T" + std::to_string(n) + ".TXT";
        source(name.c_str(), "body");
        // Set after source(), which has to open the file for writing to stamp it and could not do
        // so once it is read-only.
        ASSERT_FALSE(dos_set_attributes(from.c_str(), k.source).carry);
        ASSERT_EQ(copy(from.c_str(), to.c_str(), 0, k.preserve, k.plain, 0), 255);
        EXPECT_EQ(attributes_of(to.c_str()), k.target);
        EXPECT_EQ(attributes_of(from.c_str()), k.source) << "the source keeps its own";
        EXPECT_EQ(stamp_of(to.c_str()).date, old_date);
        ++n;
    }
}

TEST_F(copy_engine, a_missing_source_or_target_directory) {
    source("a.txt", "x");
    EXPECT_EQ(copy("C:\\NONE.TXT", "C:\\SUB\\A.TXT"), error::read_error);
    // The source is opened before the target is created, so a missing source leaves nothing
    // behind.
    EXPECT_FALSE(fs::exists(c / "sub" / "a.txt"));
    EXPECT_EQ(copy("C:\\A.TXT", "C:\\NODIR\\A.TXT"), error::write_error);
    EXPECT_EQ(copy("C:\\A.TXT", "C:\\SUB"), error::write_error) << "a directory in the way";
    EXPECT_EQ(copy("C:\\SUB", "C:\\B.TXT"), error::read_error) << "a directory as the source";
}

// The read-back of a block is the host's positioned read at the block's
// start (the seek back over the block moves only the handle): the first
// one finds the end of the file, as a target that came up short would.
ssize_t read_back_at_the_end(int, void*, std::size_t, off_t) {
    return 0;
}

// The first read-back brings one byte changed, as a medium that stores
// badly would.
ssize_t read_back_with_a_bad_byte(int fd, void* buffer, std::size_t count, off_t offset) {
    // Goes to the real call directly, since sys.pread points at this function while the fault is
    // set and would call it again.
    ssize_t n = host::dos::real_calls.pread(fd, buffer, count, offset);
    // The test on n keeps the change inside the bytes really read, and leaves a failed call's -1
    // or an end of file alone.
    if (n > 100) static_cast<char*>(buffer)[100] ^= 0x01;
    return n;
}

TEST_F(copy_engine, failing_media_end_the_copy_with_the_steps_code) {
    // Three full blocks and 1,696 bytes, so a fault in the second block leaves a whole one before
    // it and more to come after it.
    std::string bytes = pattern_bytes(100000, 7);
    source("a.bin", bytes);
    enum class fault {
        read_fails,
        write_fails,
        write_short,
        disk_full,
        read_back_fails,
        read_back_short,
        read_back_differs
    };
    struct fault_case {
        fault kind;
        uint16_t verify;
        int16_t code;
    };
    // The second read or write of the host: the source's second block, with
    // verify or without (the read-backs are positioned reads of their own).
    const fault_case cases[] = {
        {fault::read_fails, 0, error::read_error},
        {fault::read_fails, 1, error::read_error},
        {fault::write_fails, 0, error::write_error},
        {fault::write_fails, 1, error::write_error},
        {fault::write_short, 1, error::write_error},
        {fault::disk_full, 0, error::write_error},
        {fault::read_back_fails, 1, error::verify_failure},
        {fault::read_back_short, 1, error::verify_failure},
        {fault::read_back_differs, 1, error::verify_failure},
    };
    for (const fault_case& k : cases) {
        // The trace shows kind and verify as one number: write_short with verify is 2 * 10 + 1 =
        // 21.
        SCOPED_TRACE(static_cast<int>(k.kind) * 10 + k.verify);
        switch (k.kind) {
            case fault::read_fails:
                faults::fail(host::dos::host_call::read, EIO, 2);
                break;
            case fault::write_fails:
                faults::fail(host::dos::host_call::write, EIO, 2);
                break;
            case fault::write_short:
                // The disk fills in the middle of the second block.
                faults::write_short(2, 1000);
                // From the third write on every one fails, so an attempt to store the rest of the
                // block finds the disk full too.
                faults::fail(host::dos::host_call::write, ENOSPC, 3, faults::every_use);
                break;
            case fault::disk_full:
                faults::fail(host::dos::host_call::write, ENOSPC, 2, faults::every_use);
                break;
            case fault::read_back_fails:
                // The first block's read-back succeeds and the second's fails, so verify is seen
                // to go on past the first block.
                faults::fail(host::dos::host_call::pread, EIO, 2);
                break;
            case fault::read_back_short:
                host::dos::sys.pread = read_back_at_the_end;
                break;
            case fault::read_back_differs:
                host::dos::sys.pread = read_back_with_a_bad_byte;
                break;
        }
        EXPECT_EQ(copy("C:\\A.BIN", "C:\\SUB\\A.BIN", k.verify), k.code);
        faults::reset();
        // The replaced read-backs were put into the call table by hand, so they are taken out by
        // hand as well.
        host::dos::sys.pread = host::dos::real_calls.pread;
        // The partial target stays, closed, with normal attributes.
        ASSERT_TRUE(fs::exists(c / "sub" / "a.bin"));
        std::string partial = read_host_file(c / "sub" / "a.bin");
        // Equality is allowed: when the first read-back fails the check, exactly one block has
        // been written.
        EXPECT_GE(partial.size(), transfer_block_bytes);
        EXPECT_LT(partial.size(), bytes.size());
        EXPECT_EQ(partial, bytes.substr(0, partial.size()));
        EXPECT_EQ(attributes_of("C:\\SUB\\A.BIN") & dos_attr::read_only, 0);
        // Removed so that the next case starts without a target and cannot pass on this one's
        // bytes.
        EXPECT_FALSE(dos_delete("C:\\SUB\\A.BIN").carry);
    }
    // Nothing of the faults stays behind: the next copy is whole.
    EXPECT_EQ(copy("C:\\A.BIN", "C:\\SUB\\A.BIN", 1), 255);
    EXPECT_EQ(read_host_file(c / "sub" / "a.bin"), bytes);
}

TEST_F(copy_engine, a_full_disk_is_a_write_error_and_leaves_the_part_written) {
    fs::path mount_point = root / "full";
    if (!mount_tmpfs(mount_point, "size=64k")) GTEST_SKIP() << "needs root to mount a tmpfs";
    start("C=c;F=full");
    // start() has run again to add drive F:, so the handler that copy() checks for is put in place
    // once more.
    dos_set_vector(critical_vector, user_handler);
    std::string bytes = pattern_bytes(200000, 3);
    source("big.bin", bytes);
    for (uint16_t verify : {0, 1}) {
        EXPECT_EQ(copy("C:\\BIG.BIN", "F:\\BIG.BIN", verify), error::write_error);
        ASSERT_TRUE(fs::exists(mount_point / "big.bin"));
        std::string partial = read_host_file(mount_point / "big.bin");
        EXPECT_LT(partial.size(), bytes.size());
        EXPECT_EQ(partial, bytes.substr(0, partial.size()));
        EXPECT_EQ(attributes_of("F:\\BIG.BIN") & dos_attr::read_only, 0);
        EXPECT_NE(stamp_of("F:\\BIG.BIN").date, old_date) << "the date of its writing";
        // Frees the small disk, so that the verify round also begins with it empty.
        EXPECT_FALSE(dos_delete("F:\\BIG.BIN").carry);
    }
}

TEST_F(copy_engine, try_create_leaves_an_empty_file_or_tells_dos_error) {
    EXPECT_EQ(try_create("C:\\SUB\\NEW.TXT"), 255);
    ASSERT_TRUE(fs::exists(c / "sub" / "new.txt"));
    EXPECT_EQ(fs::file_size(c / "sub" / "new.txt"), 0u);
    // Archive may be set or not; any other attribute is a failure.
    EXPECT_EQ(attributes_of("C:\\SUB\\NEW.TXT") & ~dos_attr::archive, 0);
    EXPECT_STREQ(transfer.target_name, "C:\\SUB\\NEW.TXT");
    // Failures here are DOS's own error numbers, not the error:: codes that copy_file returns for
    // the same two targets.
    EXPECT_EQ(try_create("C:\\SUB"), dos_error::access_denied);
    EXPECT_EQ(try_create("C:\\NODIR\\NEW.TXT"), dos_error::path_not_found);
    EXPECT_EQ(dos_get_vector(critical_vector), user_handler) << "the probe is not guarded";
}

}  // namespace

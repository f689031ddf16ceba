// Critical errors, for real: an empty or vanished drive, a write-protected
// drive, read-only and full file systems, failing reads and writes; each
// through the interrupt 24h handler installed at that moment, whose answer
// is obeyed.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "dos_fixture.h"
#include "platform/dos_stream.h"

namespace {

using namespace dos_test;
using host::dos::host_call;
namespace faults = host::dos::faults;

// Bits of AH as the handler receives them: bit 0 tells a write from a read, and 08h, 10h and 20h
// say which of fail, retry and ignore may be answered. The tests mask with these, so other bits of
// AH do not matter to them.
constexpr uint8_t ah_write = 0x01;
constexpr uint8_t ah_fail = 0x08;
constexpr uint8_t ah_retry = 0x10;
constexpr uint8_t ah_ignore = 0x20;

// The high byte of AX, so 1803h gives 18h: fail and retry allowed, ignore not.
uint8_t ah_of(const critical_call& call) {
    return call.ax >> 8;
}
// The low byte of AX, which holds the drive counted from zero: 0 is A:, 3 is D:.
uint8_t al_of(const critical_call& call) {
    return call.ax & 0xFF;
}

class dos_critical : public sandbox {};

TEST_F(dos_critical, an_empty_drive_is_not_ready_for_every_service) {
    start("C=c");  // A: and B: hold no disk
    // The guard has to stand before the table below, because the services run while that table is
    // being built. Counts of critical_calls start afresh with each guard.
    critical_guard guard(answer_fail);
    dos_find_record record;
    dos_set_dta(&record);
    uint16_t a, b, t;
    char cwd[64];
    struct service {
        const char* what;
        dos_result result;
    };
    // A braced list is evaluated from left to right, so the calls are recorded in the order of the
    // rows. The last two checks rely on it: entry 0 is the search on A:, entry 2 the create on B:.
    // Moving a row means changing those indexes.
    const service services[] = {
        {"find first", dos_find_first("A:\\*.*", 0xFF)},
        {"open", dos_open("A:\\FILE.TXT", 0)},
        {"create", dos_create("B:\\FILE.TXT", 0)},
        {"make directory", dos_make_dir("A:\\DIR")},
        {"change directory", dos_change_dir("A:\\")},
        {"current directory", dos_get_current_dir(1, cwd)},
        {"attributes", dos_get_attributes("A:\\FILE.TXT")},
        {"delete", dos_delete("A:\\FILE.TXT")},
    };
    for (const service& s : services) {
        EXPECT_TRUE(s.result.carry) << s.what;
        EXPECT_EQ(s.result.ax, dos_error::not_ready) << s.what;
    }
    // Free space counts drives from 1, so 1 is A:. This service has no carry to test; FFFFh in its
    // result is the failure, and a, b and t are not looked at.
    EXPECT_EQ(dos_get_free_space(1, a, b, t), 0xFFFF);
    // Eight services and the free space query make nine calls. An answer of fail must end the
    // service at once, so a service that asked twice would show here.
    ASSERT_EQ(critical_calls.size(), std::size(services) + 1);
    for (const critical_call& call : critical_calls) {
        EXPECT_EQ(call.di, critical_code::drive_not_ready);
        // Nothing is being transferred in these services, so ignore must not be offered: the
        // masked value is 18h.
        EXPECT_EQ(ah_of(call) & (ah_fail | ah_retry | ah_ignore), ah_fail | ah_retry);
        EXPECT_EQ(ah_of(call) & 0x80, 0) << "a disk error";
    }
    EXPECT_EQ(al_of(critical_calls[0]), 0) << "A:";
    EXPECT_EQ(al_of(critical_calls[2]), 1) << "B:";
}

TEST_F(dos_critical, the_answer_is_obeyed) {
    start("C=c");
    dos_find_record record;
    dos_set_dta(&record);
    {
        // A handler that always retries cannot hang the program.
        critical_guard guard(answer_retry);
        dos_result r = dos_find_first("A:\\*.*", 0xFF);
        EXPECT_TRUE(r.carry);
        EXPECT_EQ(r.ax, dos_error::not_ready);
        // The handler is asked for the first failure and for 100 repeats; then the service gives
        // up with the same error that an answer of fail brings.
        EXPECT_EQ(critical_calls.size(), 101u);
    }
    {
        // Ignore is not allowed outside a transfer: it becomes fail.
        critical_guard guard(answer_ignore);
        EXPECT_EQ(dos_make_dir("A:\\DIR").ax, dos_error::not_ready);
        EXPECT_EQ(critical_calls.size(), 1u);
    }
    // DOS's own handler, before the program installs one, fails.
    critical_calls.clear();
    // Both guards are gone here, so the test's handler is not installed and the record has to stay
    // empty.
    EXPECT_EQ(dos_open("A:\\X", 0).ax, dos_error::not_ready);
    EXPECT_TRUE(critical_calls.empty());
    // Calls the default handler directly through its vector. Its answer is in AL, so AH is masked
    // away before the comparison.
    interrupt_frame frame{};
    dos_get_vector(0x24)(frame);
    EXPECT_EQ(frame.ax & 0xFF, answer_fail);
}

// A terminate hook may not return to the service that called it. Throwing leaves that service and
// brings the exit code back to the test as decimal text.
[[noreturn]] void terminate_by_throwing(uint8_t code) {
    throw std::runtime_error(std::to_string(code));
}

TEST_F(dos_critical, abort_ends_the_process_through_terminate) {
    start("C=c");
    host::console_hooks hooks{};
    hooks.terminate = terminate_by_throwing;
    host::dos_set_console_hooks(hooks);
    critical_guard guard(answer_abort);
    try {
        (void)dos_make_dir("A:\\DIR");
        // Reached only if the service came back in spite of the abort; a different exception would
        // not be caught below and would fail the test too.
        FAIL() << "abort returned";
    } catch (const std::runtime_error& ended) {
        EXPECT_EQ(std::string(ended.what()), std::to_string(host::critical_abort_exit_code));
    }
}

TEST_F(dos_critical, a_vanished_drive_root_is_not_ready) {
    start("C=c;D=d,removable");
    write_host_file(root / "d" / "file.txt", "x");
    // Shows that the drive works while its root exists, so the error after the removal comes from
    // the removal alone.
    EXPECT_FALSE(dos_get_attributes("D:\\FILE.TXT").carry);
    fs::remove_all(root / "d");
    critical_guard guard(answer_fail);
    EXPECT_EQ(dos_get_attributes("D:\\FILE.TXT").ax, dos_error::not_ready);
    ASSERT_EQ(critical_calls.size(), 1u);
    EXPECT_EQ(critical_calls[0].di, critical_code::drive_not_ready);
    EXPECT_EQ(al_of(critical_calls[0]), 3);
}

TEST_F(dos_critical, a_read_only_drive_is_write_protected) {
    write_host_file(dir("r") / "file.txt", "keep");
    fs::create_directories(root / "r" / "sub");
    start("C=c;R=r,readonly");
    // Opened before the guard and kept open, because the date and time row below needs a handle to
    // a file on the read-only drive.
    dos_result h = dos_open("R:\\FILE.TXT", 0);
    ASSERT_FALSE(h.carry) << "reading is fine";
    critical_guard guard(answer_fail);
    struct service {
        const char* what;
        dos_result result;
    };
    const service services[] = {
        {"create", dos_create("R:\\NEW.TXT", 0)},
        {"open for writing", dos_open("R:\\FILE.TXT", 2)},
        {"make directory", dos_make_dir("R:\\NEW")},
        {"remove directory", dos_remove_dir("R:\\SUB")},
        {"delete", dos_delete("R:\\FILE.TXT")},
        {"rename", dos_rename("R:\\FILE.TXT", "R:\\OTHER.TXT")},
        {"attributes", dos_set_attributes("R:\\FILE.TXT", dos_attr::hidden)},
        {"date and time", dos_set_file_time(h.ax, 0, 0x21)},
    };
    for (const service& s : services) {
        EXPECT_TRUE(s.result.carry) << s.what;
        EXPECT_EQ(s.result.ax, dos_error::write_protected) << s.what;
    }
    ASSERT_EQ(critical_calls.size(), std::size(services));
    for (const critical_call& call : critical_calls) {
        EXPECT_EQ(call.di, critical_code::write_protected);
        EXPECT_EQ(ah_of(call) & ah_write, ah_write);
        EXPECT_EQ(al_of(call), 'R' - 'A');
    }
    // Stands after the count of calls, so a call made by the stream open cannot upset it.
    EXPECT_EQ(dos_stream_open("R:\\FILE.TXT", "r+b"), nullptr);
    EXPECT_FALSE(dos_close(h.ax).carry);
    // The error codes alone would not prove that nothing was changed, so the host's file and
    // directory are looked at as well.
    EXPECT_EQ(read_host_file(root / "r" / "file.txt"), "keep");
    EXPECT_TRUE(fs::is_directory(root / "r" / "sub"));
}

TEST_F(dos_critical, io_errors_are_read_and_write_faults) {
    write_host_file(dir("c") / "data.bin", "0123456789");
    start("C=c");
    dos_result h = dos_open("C:\\DATA.BIN", 2);
    ASSERT_FALSE(h.carry);
    char buffer[16] = {};
    {
        critical_guard guard(answer_fail);
        // Arms one failure of the next host read; the second read below then succeeds and moves
        // the file pointer from 0 to 4.
        faults::fail(host_call::read, EIO);
        dos_result r = dos_read(h.ax, buffer, 4);
        EXPECT_TRUE(r.carry);
        EXPECT_EQ(r.ax, dos_error::read_fault);
        ASSERT_EQ(critical_calls.size(), 1u);
        EXPECT_EQ(critical_calls[0].di, critical_code::read_fault);
        // A failed read offers all three answers and leaves the write bit clear, so the masked
        // value is 38h.
        EXPECT_EQ(ah_of(critical_calls[0]) & (ah_write | ah_ignore | ah_retry | ah_fail),
                  ah_ignore | ah_retry | ah_fail);
        // Only the next read fails.
        EXPECT_EQ(dos_read(h.ax, buffer, 4).ax, 4);
    }
    {
        // Ignore on a transfer: the service reports the bytes moved.
        critical_guard guard(answer_ignore);
        // Neither ignored transfer moves any bytes, so the file pointer is still at 4 when the
        // retried write begins.
        faults::fail(host_call::read, EIO);
        dos_result r = dos_read(h.ax, buffer, 4);
        EXPECT_FALSE(r.carry);
        EXPECT_EQ(r.ax, 0);
        faults::fail(host_call::write, EIO);
        dos_result w = dos_write(h.ax, "ab", 2);
        EXPECT_FALSE(w.carry);
        EXPECT_EQ(w.ax, 0);
        ASSERT_EQ(critical_calls.size(), 2u);
        EXPECT_EQ(critical_calls[1].di, critical_code::write_fault);
        EXPECT_EQ(ah_of(critical_calls[1]) & ah_write, ah_write);
    }
    {
        // Retry: the transfer is made when the medium answers again.
        critical_guard guard(answer_retry);
        faults::fail(host_call::write, EIO);
        dos_result w = dos_write(h.ax, "WXYZ", 4);
        EXPECT_FALSE(w.carry);
        EXPECT_EQ(w.ax, 4);
        // The one armed fault is used up by the first attempt. The second attempt succeeds, so the
        // handler is asked just once.
        EXPECT_EQ(critical_calls.size(), 1u);
    }
    {
        critical_guard guard(answer_fail);
        // A DOS write of zero bytes sets the file's size to the file pointer, here 8. The host
        // does that with ftruncate, so this is the call that must fail.
        faults::fail(host_call::ftruncate, EIO);
        dos_result w = dos_write(h.ax, "", 0);
        EXPECT_TRUE(w.carry);
        EXPECT_EQ(w.ax, dos_error::write_fault);
    }
    EXPECT_FALSE(dos_close(h.ax).carry);
    // The pointer traced: 4 after the good read, still 4 after the ignored transfers, 8 after
    // WXYZ. The last two digits remain because the cut at 8 failed.
    EXPECT_EQ(read_host_file(root / "c" / "data.bin"), "0123WXYZ89");
}

TEST_F(dos_critical, a_directory_that_fails_midway_is_a_read_fault_not_a_shorter_list) {
    write_host_file(dir("c") / "a.txt", "x");
    write_host_file(root / "c" / "b.txt", "x");
    start("C=c");
    // The first readdir succeeds and the second fails, so the error comes after the listing has
    // begun.
    faults::fail(host_call::readdir, EIO, 2);
    critical_guard guard(answer_fail);
    uint16_t end = 0;
    EXPECT_TRUE(find_all("C:\\*.*", 0, &end).empty());
    EXPECT_EQ(end, dos_error::read_fault);
    ASSERT_EQ(critical_calls.size(), 1u);
    EXPECT_EQ(critical_calls[0].di, critical_code::read_fault);
    // The fault is spent, so the same search now gives both names.
    EXPECT_EQ(names_of(find_all("C:\\*.*", 0)), (std::vector<std::string>{"A.TXT", "B.TXT"}));
}

// What a read-only file system shows through every service that writes;
// reading goes on.
void expect_write_protected_file_system(const char* drive_letter) {
    auto path = [&](const char* rest) { return std::string(drive_letter) + ":\\" + rest; };
    critical_guard guard(answer_fail);
    // The create and the open for writing must stay the first two opens: one caller makes exactly
    // two host opens fail, and the open for reading at the end has to be the third.
    EXPECT_EQ(dos_create(path("NEW.TXT").c_str(), 0).ax, dos_error::write_protected);
    EXPECT_EQ(dos_open(path("FILE.TXT").c_str(), 1).ax, dos_error::write_protected);
    EXPECT_EQ(dos_make_dir(path("DIR").c_str()).ax, dos_error::write_protected);
    EXPECT_EQ(dos_delete(path("FILE.TXT").c_str()).ax, dos_error::write_protected);
    ASSERT_EQ(critical_calls.size(), 4u);
    for (const critical_call& call : critical_calls) {
        EXPECT_EQ(call.di, critical_code::write_protected);
        EXPECT_EQ(ah_of(call) & ah_write, ah_write);
    }
    dos_result h = dos_open(path("FILE.TXT").c_str(), 0);
    EXPECT_FALSE(h.carry);
    EXPECT_FALSE(dos_close(h.ax).carry);
}

TEST_F(dos_critical, a_read_only_file_system_is_write_protected) {
    fs::path mount_point = root / "ro";
    if (!mount_tmpfs(mount_point, "size=64k")) GTEST_SKIP() << "needs root to mount a tmpfs";
    write_host_file(mount_point / "file.txt", "keep");
    // The file has to be written before this remount, since nothing can be created on the mount
    // afterwards.
    ASSERT_TRUE(remount_read_only(mount_point, "size=64k"));
    start("C=c;M=ro");
    expect_write_protected_file_system("M");
}

TEST_F(dos_critical, a_file_system_refusing_writes_is_write_protected) {
    write_host_file(dir("ro") / "file.txt", "keep");
    start("C=c;M=ro");
    // The two opens that write, then every make and delete.
    faults::fail(host_call::open, EROFS, 1, 2);
    faults::fail(host_call::mkdir, EROFS, 1, faults::every_use);
    faults::fail(host_call::unlink, EROFS, 1, faults::every_use);
    expect_write_protected_file_system("M");
    EXPECT_EQ(read_host_file(root / "ro" / "file.txt"), "keep");
}

// Writes a file on drive F: until a write comes up short; the bytes the
// services reported written.
uint32_t fill_drive_f() {
    critical_guard guard(answer_fail);
    dos_result h = dos_create("F:\\BIG.BIN", 0);
    EXPECT_FALSE(h.carry);
    // Static, to keep 32 KiB off the stack. The size also fits the 16-bit count of a single DOS
    // write.
    static char block[32768];
    std::memset(block, 'x', sizeof block);
    uint32_t written = 0;
    bool short_write = false;
    // At most 8 blocks, 256 KiB, so a drive that never fills ends the loop and fails the check
    // below instead of writing on.
    for (int i = 0; i < 8 && !short_write; ++i) {
        dos_result n = dos_write(h.ax, block, sizeof block);
        EXPECT_FALSE(n.carry);
        written += n.ax;
        // A full disk shows only in the count: carry stays clear and AX is less than what was
        // asked for.
        short_write = n.ax < sizeof block;
    }
    EXPECT_TRUE(short_write);
    EXPECT_TRUE(critical_calls.empty()) << "a full disk is no critical error";
    EXPECT_FALSE(dos_close(h.ax).carry);
    return written;
}

TEST_F(dos_critical, a_full_file_system_gives_short_writes_and_no_critical_error) {
    fs::path mount_point = root / "full";
    if (!mount_tmpfs(mount_point, "size=64k")) GTEST_SKIP() << "needs root to mount a tmpfs";
    start("C=c;F=full");
    uint32_t written = fill_drive_f();
    EXPECT_EQ(fs::file_size(mount_point / "big.bin"), written);
    // Available starts at 1 so that the zero expected below must have been stored by the service.
    uint16_t available = 1, bytes = 0, total = 0;
    uint16_t sectors = dos_get_free_space('F' - 'A' + 1, available, bytes, total);
    EXPECT_NE(sectors, 0xFFFF);
    EXPECT_EQ(available, 0);
}

TEST_F(dos_critical, a_disk_filling_up_gives_short_writes_and_no_critical_error) {
    start("C=c;F=full");
    // Two blocks fit, the third half, then the disk is full.
    faults::write_short(3, 16384);
    // Host writes 1 and 2 are whole, the third moves 16384 bytes and each later one fails. An
    // attempt to write the rest of the third block therefore adds nothing, and the total is 65536
    // + 16384 = 81920.
    faults::fail(host_call::write, ENOSPC, 4, faults::every_use);
    uint32_t written = fill_drive_f();
    EXPECT_EQ(written, 2 * 32768u + 16384u);
    EXPECT_EQ(fs::file_size(root / "full" / "big.bin"), written);
}

}  // namespace

// Critical errors that the host raises inside DOS services reach the
// program through its handler: as error_code around a single guarded
// service, and through the pending check inside a transfer.
#include <gtest/gtest.h>

#include <cerrno>

#include <string>

#include "errors/error_codes.h"
#include "panel/disk_info.h"
#include "platform/dos.h"
#include "platform/host/dos/linux/fault_seams.h"
#include "platform/host/host_dos.h"
#include "scenario.h"

namespace {

// Interrupt 24h is the DOS critical error handler. Each test notes the vector first and compares
// it at the end, so a guard that failed to put the previous handler back would show.
constexpr uint8_t critical_vector = 0x24;

// C: and E: mapped; D: lies below the highest mapped letter and so is an
// empty floppy drive.
bool power_on_with_a_gap(const scratch_directory& scratch) {
    machine::options o;
    o.drives = "C=" + scratch.make("c") + ";E=" + scratch.make("e");
    o.start_directory = scratch.at("c");
    std::string error;
    bool on = machine::power_on(o, error);
    EXPECT_TRUE(on) << error;
    return on;
}

TEST(critical_error, a_guarded_service_on_a_drive_that_is_not_ready_gives_its_code) {
    run_scenario([](const scratch_directory& scratch) {
        ASSERT_TRUE(power_on_with_a_gap(scratch));
        dos_vector before = dos_get_vector(critical_vector);
        error_code = no_error;

        // The guard hands back the vector it replaced, and that same value must go to
        // critical_guard_end, which restores it and returns the code recorded in between.
        dos_vector previous = critical_guard_begin();
        (void)dos_make_dir("D:\\NEW");
        EXPECT_EQ(critical_guard_end(previous), error::drive_not_ready);
        EXPECT_EQ(dos_get_vector(critical_vector), before);

        // A second guard right after a failing one shows that the code for D: does not carry over
        // into the next service.
        previous = critical_guard_begin();
        (void)dos_make_dir("E:\\NEW");
        EXPECT_EQ(critical_guard_end(previous), no_error) << "a ready drive records nothing";
    });
}

TEST(critical_error, disk_info_on_a_drive_that_is_not_ready_sets_drive_not_ready) {
    run_scenario([](const scratch_directory& scratch) {
        ASSERT_TRUE(power_on_with_a_gap(scratch));
        dos_vector before = dos_get_vector(critical_vector);
        error_code = no_error;
        disk_info('D', 1);
        EXPECT_EQ(error_code, error::drive_not_ready);
        EXPECT_STREQ(error_message(error_code), "Drive not Ready");
        EXPECT_EQ(dos_get_vector(critical_vector), before);
        // disk_info has turned the code into error_code itself, so nothing of the failure on D: is
        // left for a later take.
        EXPECT_EQ(take_critical_code(), 0xFF);

        // error_code still holds drive_not_ready here, so the call on the ready drive must reset
        // it.
        disk_info('E', 1);
        EXPECT_EQ(error_code, no_error);
    });
}

TEST(critical_error, an_io_error_inside_a_transfer_is_seen_by_the_pending_check) {
    run_scenario([](const scratch_directory& scratch) {
        ASSERT_TRUE(power_on_with_a_gap(scratch));
        scratch.write("c/data.bin", std::string(4096, 'x'));
        dos_vector before = dos_get_vector(critical_vector);

        dos_vector previous = critical_guard_begin();
        dos_result opened = dos_open("C:\\DATA.BIN", 0);
        ASSERT_FALSE(opened.carry);
        EXPECT_FALSE(critical_error_pending());
        uint16_t handle = opened.ax;
        char buffer[512];
        // This read takes 512 of the 4096 bytes. The reads that follow still have data ahead of
        // them, so what they report is the injected fault and not the end of the file.
        dos_result clean = dos_read(handle, buffer, sizeof buffer);
        EXPECT_FALSE(clean.carry);
        EXPECT_FALSE(critical_error_pending()) << "a good read records nothing";

        // The fault has to be set before the read it should hit. The check then answers true once
        // and false the second time, because asking also takes the code.
        host::dos::faults::fail(host::dos::host_call::read, EIO);
        (void)dos_read(handle, buffer, sizeof buffer);
        EXPECT_TRUE(critical_error_pending()) << "the injected read fault is reported";
        EXPECT_FALSE(critical_error_pending()) << "and taken by the check";

        // The check above used up the first code, so the fault is raised again. This time the code
        // itself is taken, to see that EIO arrives as read_fault.
        host::dos::faults::fail(host::dos::host_call::read, EIO);
        (void)dos_read(handle, buffer, sizeof buffer);
        EXPECT_EQ(take_critical_code(), critical_code::read_fault);
        (void)dos_close(handle);
        EXPECT_EQ(critical_guard_end(previous), no_error) << "the look took the code";
        EXPECT_EQ(dos_get_vector(critical_vector), before);
    });
}

}  // namespace

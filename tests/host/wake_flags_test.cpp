// The flags of the change set's wakes: down while nothing woke a flagged
// descriptor, up after a wake by another program's call, and "woken" for
// good wherever they cannot speak (another thread, a forked child).
#include "platform/host/dos/linux/wake_flags.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

namespace {

using namespace host::dos;

class wake_flags : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(pipe(ends), 0);
        if (!flag_wakes_of(ends[0], POLLIN)) GTEST_SKIP() << "no io_uring here";
        // The first look after arming always asks.
        EXPECT_TRUE(woken_since_lowered());
        lower_wake_flags();
    }
    void TearDown() override {
        drop_wake_flags();
        close(ends[0]);
        close(ends[1]);
    }
    // Another program writes to the pipe and is done before this returns.
    void woken_by_another_program() {
        pid_t child = fork();
        if (child == 0) _exit(write(ends[1], "x", 1) == 1 ? 0 : 1);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    void drain() {
        char byte;
        ASSERT_EQ(read(ends[0], &byte, 1), 1);
    }
    int ends[2] = {-1, -1};
};

TEST_F(wake_flags, rise_at_each_wake_and_fall_when_lowered) {
    EXPECT_FALSE(woken_since_lowered());
    for (int round = 0; round < 3; ++round) {
        woken_by_another_program();
        EXPECT_TRUE(woken_since_lowered()) << round;
        // A call in between runs the ring's work on its way out: the
        // completion it leaves still says woken.
        (void)getppid();
        EXPECT_TRUE(woken_since_lowered()) << round;
        lower_wake_flags();
        drain();
        EXPECT_FALSE(woken_since_lowered()) << round;
    }
}

TEST_F(wake_flags, a_wake_during_the_look_shows_at_the_next) {
    woken_by_another_program();
    ASSERT_TRUE(woken_since_lowered());
    lower_wake_flags();
    // The look reads the pipe; another write comes before it ends.
    woken_by_another_program();
    drain();
    drain();
    EXPECT_TRUE(woken_since_lowered());
}

TEST_F(wake_flags, say_woken_on_another_thread_and_in_a_child) {
    bool elsewhere = false;
    std::thread([&] { elsewhere = woken_since_lowered(); }).join();
    EXPECT_TRUE(elsewhere);
    pid_t child = fork();
    if (child == 0) _exit(woken_since_lowered() ? 0 : 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(woken_since_lowered());
}

// The ring made by a helper while the host's thread starts: the looks ask
// until it is made, then the flags speak.
TEST(wake_flags_made_elsewhere, speak_from_the_look_after_the_ring_is_made) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    make_wake_flags_ring_elsewhere();
    ASSERT_TRUE(flag_wakes_of(ends[0], POLLIN));
    lower_wake_flags();
    EXPECT_TRUE(woken_since_lowered());
    std::thread(make_wake_flags_ring).join();
    EXPECT_TRUE(woken_since_lowered());
    lower_wake_flags();
    if (woken_since_lowered()) {
        drop_wake_flags();
        GTEST_SKIP() << "no io_uring here";
    }
    ASSERT_EQ(write(ends[1], "x", 1), 1);
    EXPECT_TRUE(woken_since_lowered());
    drop_wake_flags();
    close(ends[0]);
    close(ends[1]);
}

}  // namespace

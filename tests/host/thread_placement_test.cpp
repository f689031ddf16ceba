// A helper placed apart never shares the host thread's processor, and a
// process held to one processor keeps its helpers running there.
#include "platform/host/dos/linux/thread_placement.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <thread>

namespace {

using host::dos::note_host_processor;
using host::dos::place_apart;

struct placed {
    cpu_set_t mask{};
    int ran_on = -1;
};

// Starts a helper from this thread, places it apart, and lets it report
// the processors it may use and the one it runs on.
placed start_and_place() {
    std::atomic<bool> go{false};
    placed seen;
    std::thread helper([&] {
        while (!go.load())
            std::this_thread::yield();
        sched_getaffinity(0, sizeof seen.mask, &seen.mask);
        seen.ran_on = sched_getcpu();
    });
    place_apart(helper);
    go = true;
    helper.join();
    return seen;
}

TEST(thread_placement, a_helper_stays_off_the_host_thread_s_processor) {
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    if (CPU_COUNT(&allowed) < 3) GTEST_SKIP() << "needs three processors";
    for (int attempt = 0; attempt < 20; ++attempt) {
        const int host = sched_getcpu();
        note_host_processor();
        placed seen = start_and_place();
        // Moved between noting and placing: both processors are left out,
        // which this test cannot tell from the rule; try again.
        if (sched_getcpu() != host) continue;
        EXPECT_FALSE(CPU_ISSET(host, &seen.mask));
        EXPECT_EQ(CPU_COUNT(&seen.mask), CPU_COUNT(&allowed) - 1);
        EXPECT_NE(seen.ran_on, host);
        return;
    }
    GTEST_SKIP() << "the test thread kept moving between processors";
}

TEST(thread_placement, a_thread_held_to_one_processor_keeps_its_helper_there) {
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    note_host_processor();
    placed seen = start_and_place();
    sched_setaffinity(0, sizeof allowed, &allowed);
    EXPECT_TRUE(CPU_EQUAL(&seen.mask, &one));
    EXPECT_TRUE(CPU_ISSET(seen.ran_on, &one));
}

}  // namespace

/*
 * Picks processors for helper threads by taking the noted one and the starter's current one out of
 * the starter's allowed set.
 */
#include "platform/host/dos/linux/thread_placement.h"

#include <pthread.h>
#include <sched.h>

#include <atomic>

namespace host::dos {

namespace {

std::atomic<int> host_processor{-1};

void leave_out(cpu_set_t& set, int processor) {
    // Skips -1, which stands for no processor noted yet or a failed sched_getcpu.
    if (processor >= 0 && processor < CPU_SETSIZE) CPU_CLR(processor, &set);
}

}  // namespace

void note_host_processor() {
    host_processor.store(sched_getcpu(), std::memory_order_relaxed);
}

void place_apart(std::thread& helper) {
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
    cpu_set_t apart = allowed;
    leave_out(apart, host_processor.load(std::memory_order_relaxed));
    leave_out(apart, sched_getcpu());
    // On two processors the starter's own may be all that is left.
    if (CPU_COUNT(&apart) == 0) {
        // With 0 and 1 allowed, 0 noted and the caller on 1, this leaves 1.
        apart = allowed;
        leave_out(apart, host_processor.load(std::memory_order_relaxed));
    }
    if (CPU_COUNT(&apart) == 0) return;
    pthread_setaffinity_np(helper.native_handle(), sizeof apart, &apart);
}

}  // namespace host::dos

#include "platform/host/dos/linux/wake_flags.h"

#include <fcntl.h>
#include <linux/io_uring.h>
#include <poll.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace host::dos {

namespace {

// The change set has three descriptors: the queue, the mount table, the
// drives' ways.
constexpr unsigned most_flagged = 4;
constexpr unsigned ring_entries = 8;
// Room for the completions of many looks' worth of wakes.
constexpr unsigned completion_entries = 64;

struct ring {
    int fd = -1;
    void* rings = MAP_FAILED;
    std::size_t rings_size = 0;
    io_uring_sqe* entries = static_cast<io_uring_sqe*>(MAP_FAILED);
    std::size_t entries_size = 0;
    unsigned* sq_tail = nullptr;
    unsigned* sq_mask = nullptr;
    unsigned* sq_array = nullptr;
    unsigned* sq_flags = nullptr;
    unsigned* cq_head = nullptr;
    unsigned* cq_tail = nullptr;
    unsigned* cq_mask = nullptr;
    io_uring_cqe* completions = nullptr;
};

void close_ring(ring& r) {
    if (r.entries != MAP_FAILED) munmap(r.entries, r.entries_size);
    if (r.rings != MAP_FAILED) munmap(r.rings, r.rings_size);
    if (r.fd >= 0) close(r.fd);
    r = ring{};
}

bool open_ring(ring& r) {
    io_uring_params params{};
    params.flags = IORING_SETUP_COOP_TASKRUN | IORING_SETUP_TASKRUN_FLAG | IORING_SETUP_CQSIZE;
    params.cq_entries = completion_entries;
    r.fd = static_cast<int>(syscall(__NR_io_uring_setup, ring_entries, &params));
    if (r.fd < 0 || !(params.features & IORING_FEAT_SINGLE_MMAP)) return false;
    std::size_t sq_size = params.sq_off.array + params.sq_entries * sizeof(unsigned);
    std::size_t cq_size = params.cq_off.cqes + params.cq_entries * sizeof(io_uring_cqe);
    r.rings_size = sq_size > cq_size ? sq_size : cq_size;
    r.rings = mmap(nullptr, r.rings_size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, r.fd,
                   IORING_OFF_SQ_RING);
    if (r.rings == MAP_FAILED) return false;
    r.entries_size = params.sq_entries * sizeof(io_uring_sqe);
    r.entries = static_cast<io_uring_sqe*>(mmap(nullptr, r.entries_size, PROT_READ | PROT_WRITE,
                                                MAP_SHARED | MAP_POPULATE, r.fd, IORING_OFF_SQES));
    if (r.entries == MAP_FAILED) return false;
    char* base = static_cast<char*>(r.rings);
    r.sq_tail = reinterpret_cast<unsigned*>(base + params.sq_off.tail);
    r.sq_mask = reinterpret_cast<unsigned*>(base + params.sq_off.ring_mask);
    r.sq_array = reinterpret_cast<unsigned*>(base + params.sq_off.array);
    r.sq_flags = reinterpret_cast<unsigned*>(base + params.sq_off.flags);
    r.cq_head = reinterpret_cast<unsigned*>(base + params.cq_off.head);
    r.cq_tail = reinterpret_cast<unsigned*>(base + params.cq_off.tail);
    r.cq_mask = reinterpret_cast<unsigned*>(base + params.cq_off.ring_mask);
    r.completions = reinterpret_cast<io_uring_cqe*>(base + params.cq_off.cqes);
    return true;
}

// The ring, made by whichever thread comes first (its first making in a
// process costs a few hundred microseconds, which a helper can spend while
// the host's thread starts), and then used by the host's thread alone.
enum ring_state : int { no_ring, making, made, cannot };
std::atomic<int> state{no_ring};
pthread_mutex_t guard = PTHREAD_MUTEX_INITIALIZER;  // the making's end, the dropping
ring the_ring;
bool made_elsewhere = false;  // a helper was asked to make it

// What the host's thread flags, and how far.
struct flagged {
    int fd;
    unsigned events;
    bool armed;
};
flagged watched[most_flagged];
unsigned count = 0;
int own_mount_table = -1;  // a poll of the set's would take the set's news
// Until the first look after a flag is armed: what came before it was
// not flagged.
bool unlooked = true;
thread_local bool arming_thread = false;

unsigned load(const unsigned* word) {
    return __atomic_load_n(word, __ATOMIC_ACQUIRE);
}

void store(unsigned* word, unsigned value) {
    __atomic_store_n(word, value, __ATOMIC_RELEASE);
}

int enter(unsigned submit, unsigned flags) {
    return static_cast<int>(syscall(__NR_io_uring_enter, the_ring.fd, submit, 0, flags, nullptr, 0));
}

// A multishot poll of watched[which]; its completions carry which.
bool arm(unsigned which) {
    unsigned tail = *the_ring.sq_tail;
    unsigned slot = tail & *the_ring.sq_mask;
    io_uring_sqe& entry = the_ring.entries[slot];
    std::memset(&entry, 0, sizeof entry);
    entry.opcode = IORING_OP_POLL_ADD;
    entry.fd = watched[which].fd;
    entry.poll32_events = watched[which].events;
    entry.len = IORING_POLL_ADD_MULTI;
    entry.user_data = which;
    the_ring.sq_array[slot] = slot;
    store(the_ring.sq_tail, tail + 1);
    watched[which].armed = enter(1, 0) == 1;
    unlooked = true;
    return watched[which].armed;
}

bool all_armed() {
    for (unsigned which = 0; which < count; ++which)
        if (!watched[which].armed) return false;
    return count > 0;
}

// The ring goes, with every poll armed on it; the flags say "woken" until
// a ring is armed again.
void close_the_ring(int next_state) {
    pthread_mutex_lock(&guard);
    int now = state.load();
    if (now == made) close_ring(the_ring);
    // A ring still being made is made whole, with nothing armed on it.
    if (now != making) state.compare_exchange_strong(now, next_state);
    pthread_mutex_unlock(&guard);
    for (unsigned which = 0; which < count; ++which)
        watched[which].armed = false;
    arming_thread = false;
}

void fail() {
    close_the_ring(cannot);
}

// Arms what is not armed yet, once the ring is made and while this thread
// is the one that armed it.
void arm_the_rest() {
    if (state.load(std::memory_order_acquire) != made) return;
    if (!arming_thread) {
        for (unsigned which = 0; which < count; ++which)
            if (watched[which].armed) return;  // armed by another thread
        arming_thread = true;
    }
    for (unsigned which = 0; which < count; ++which) {
        if (!watched[which].armed && !arm(which)) return fail();
    }
}

// A child forked holds its parent's ring: the flags are the parent's work.
void before_fork() {
    pthread_mutex_lock(&guard);
}
void after_fork_in_parent() {
    pthread_mutex_unlock(&guard);
}
void after_fork_in_child() {
    pthread_mutex_init(&guard, nullptr);
    if (state.load() == made) close_ring(the_ring);
    state.store(no_ring);
    the_ring = ring{};
    made_elsewhere = false;
    for (unsigned which = 0; which < count; ++which)
        watched[which].armed = false;
    arming_thread = false;
}

}  // namespace

void make_wake_flags_ring() {
    int expected = no_ring;
    if (!state.compare_exchange_strong(expected, making)) return;
    static const bool fork_handled =
        pthread_atfork(before_fork, after_fork_in_parent, after_fork_in_child) == 0;
    ring made_here;
    bool ok = fork_handled && open_ring(made_here);
    if (!ok) close_ring(made_here);
    pthread_mutex_lock(&guard);
    the_ring = made_here;
    state.store(ok ? made : cannot, std::memory_order_release);
    pthread_mutex_unlock(&guard);
}

void make_wake_flags_ring_elsewhere() {
    made_elsewhere = true;
}

bool flag_wakes_of(int fd, unsigned events) {
    if (count == most_flagged || state.load() == cannot) return false;
    watched[count++] = {fd, events, false};
    if (state.load() == no_ring && !made_elsewhere) make_wake_flags_ring();
    arm_the_rest();
    return state.load() != cannot;
}

bool flag_mount_table_changes() {
    if (own_mount_table >= 0) return true;
    own_mount_table = open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    if (own_mount_table < 0) return false;
    return flag_wakes_of(own_mount_table, POLLPRI);
}

bool woken_since_lowered() {
    if (!arming_thread || unlooked || !all_armed()) return true;
    if (load(the_ring.sq_flags) & (IORING_SQ_TASKRUN | IORING_SQ_CQ_OVERFLOW)) return true;
    return load(the_ring.cq_tail) != *the_ring.cq_head;
}

void lower_wake_flags() {
    if (!all_armed()) arm_the_rest();
    if (!arming_thread || !all_armed()) return;
    unlooked = false;
    // The queued work runs on the way out of this call: the flag goes down
    // and each wake leaves its completion (an overflow's too).
    if (load(the_ring.sq_flags) & (IORING_SQ_TASKRUN | IORING_SQ_CQ_OVERFLOW) &&
        enter(0, IORING_ENTER_GETEVENTS) < 0)
        return fail();
    bool ended[most_flagged] = {};
    unsigned head = *the_ring.cq_head;
    for (unsigned tail = load(the_ring.cq_tail); head != tail; ++head) {
        const io_uring_cqe& done = the_ring.completions[head & *the_ring.cq_mask];
        // A poll that ends (an error, a ring full) is armed again.
        if (!(done.flags & IORING_CQE_F_MORE) && done.user_data < most_flagged) ended[done.user_data] = true;
    }
    store(the_ring.cq_head, head);
    for (unsigned which = 0; which < count; ++which) {
        if (ended[which] && !arm(which)) return fail();
    }
    if (load(the_ring.sq_flags) & IORING_SQ_CQ_OVERFLOW) fail();
    // Arming again leaves the flags up for the look that follows.
    unlooked = false;
}

void drop_wake_flags() {
    bool had_ring = state.load() == made;
    close_the_ring(no_ring);
    // A ring is made again here, at a fraction of the first one's cost.
    if (had_ring) made_elsewhere = false;
    count = 0;
    unlooked = true;
    if (own_mount_table >= 0) close(own_mount_table);
    own_mount_table = -1;
}

}  // namespace host::dos

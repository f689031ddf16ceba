// The threads that describe entries side by side: started once, at the
// first batch or earlier (dos_start_describers), and kept for the run,
// asleep between batches, since starting a thread costs as much as
// describing a hundred entries. A process forked from one that had them
// starts its own.
#include "platform/host/dos/services/batch_description.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/host/dos/linux/host_calls.h"
#include "platform/host/dos/linux/host_process.h"
#include "platform/host/dos/linux/thread_placement.h"
#include "platform/host/dos/linux/wake_flags.h"
#include "platform/host/host_dos.h"

namespace host::dos {

namespace {

// Below this many names a thread costs more to wake than it saves; and
// more than this many threads only queue at the directory's locks.
constexpr std::size_t names_per_thread = 32;
constexpr unsigned most_threads = 8;
// A thread takes names in runs of this many, so that one slow name (a
// remote file, a cold inode) holds up no more than its run.
constexpr std::size_t run_length = 8;
// How long a helper stays awake for the next batch.
constexpr std::chrono::microseconds awake_after_a_batch{300};
// How long a helper started with the host stays awake for the first
// listing's batch, which comes a millisecond or two after it starts.
constexpr std::chrono::milliseconds awake_for_the_first_batch{3};

unsigned processors() {
    static const unsigned count = std::max(1u, std::thread::hardware_concurrency());
    return count;
}

// Faults planned by a test count the uses of each call in order: with them
// in place every call is made on the host's own thread, one after another.
bool calls_are_the_library_s() {
    return sys.fstatat == real_calls.fstatat && sys.getxattrat == real_calls.getxattrat &&
           sys.getxattr == real_calls.getxattr;
}

// The batch's own number for the directory: the listing may close its
// own meanwhile, and the number be given to another. -1 when there is none
// to be had.
int own_number_for(int dir_fd) {
    return sys.fcntl(dir_fd, F_DUPFD_CLOEXEC, 0);
}

}  // namespace

// The helpers, asleep until a batch is posted; each helper that wakes
// takes runs of it until none are left. At most one batch is posted at a
// time. Made once a process and never destroyed: helpers may still sleep
// in it while the process ends.
struct helpers {
    long owner = this_process();
    std::atomic<unsigned> started{0};  // helpers started or being started
    std::mutex lock;
    std::condition_variable posted, finished;
    description_batch* current = nullptr;
    std::atomic<unsigned long> round{0};
    std::atomic<unsigned> awake{0};  // helpers staying awake for the next batch

    // A tree walk posts the next directory's batch a few hundred
    // microseconds after the last one: a helper still awake takes it at
    // once, where one woken from its sleep comes tens of microseconds late
    // (on a busy machine far later) and leaves the first entries to the
    // host's thread. Awake, it gives way to any other thread that would
    // run; after the while it sleeps, so an idle host keeps no thread busy.
    void stay_awake_a_while(unsigned long seen) {
        stay_awake_until(seen, std::chrono::steady_clock::now() + awake_after_a_batch);
    }
    void stay_awake_until(unsigned long seen, std::chrono::steady_clock::time_point until) {
        awake.fetch_add(1);
        while (round.load(std::memory_order_relaxed) == seen && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        awake.fetch_sub(1);
    }

    // A new helper waits for its first batch awake too: one started with
    // the host (on a processor apart from the host's, thread_placement.h)
    // would be woken late for the first listing's batch, as after any
    // batch, and the first screen waits for it; one started by a batch
    // finds that batch posted already, or at once.
    void serve() {
        unsigned long seen = 0;
        stay_awake_until(seen, std::chrono::steady_clock::now() + awake_for_the_first_batch);
        // Whether it had a seat at the last batch: one that had none has no
        // reason to stay awake after it.
        bool served = false;
        std::unique_lock<std::mutex> held(lock);
        for (;;) {
            if (served && round.load() == seen) {
                held.unlock();
                stay_awake_a_while(seen);
                held.lock();
            }
            posted.wait(held, [&] { return round.load() != seen; });
            seen = round;
            // A helper that wakes after the batch was withdrawn finds none.
            description_batch* b = current;
            served = b != nullptr && b->take_seat();
            if (!served) continue;
            ++b->helping_;
            held.unlock();
            b->help();
            held.lock();
            if (--b->helping_ == 0) finished.notify_all();
        }
    }

    // Wakes as many sleeping helpers as the batch has seats that the ones
    // still awake from the batch before will not take. A helper counted
    // awake sees the new round, at the latest under the lock before it
    // sleeps; one that wakes for a seat taken meanwhile sleeps again.
    void post(description_batch& b, unsigned seats) {
        unsigned ready;
        {
            std::lock_guard<std::mutex> held(lock);
            ready = awake.load();
            current = &b;
            ++round;
        }
        for (unsigned i = ready; i < seats; ++i)
            posted.notify_one();
    }

    // No helper comes to b any more, nor touches it.
    void withdraw(description_batch& b) {
        std::unique_lock<std::mutex> held(lock);
        if (current == &b) current = nullptr;
        finished.wait(held, [&] { return b.helping_ == 0; });
    }
};

namespace {

helpers* pool = nullptr;

helpers& own_pool() {
    if (pool == nullptr || pool->owner != this_process()) pool = new helpers;
    return *pool;
}

unsigned helpers_wanted() {
    return std::min(processors(), most_threads) - 1;
}

// A place among the wanted helpers; false when all are taken.
bool claim_helper(helpers& h, unsigned wanted) {
    unsigned now = h.started.load();
    while (now < wanted) {
        if (h.started.compare_exchange_weak(now, now + 1)) return true;
    }
    return false;
}

// Starts helpers until wanted are there. A thread the system will not
// give (a limit on processes) only leaves more of the work to the others.
void start_helpers(helpers& h, unsigned wanted) {
    while (claim_helper(h, wanted)) {
        try {
            std::thread helper([&h] { h.serve(); });
            place_apart(helper);
            helper.detach();
        } catch (const std::system_error&) {
            return;
        }
    }
}

}  // namespace

unsigned description_threads(std::size_t count) {
    if (!calls_are_the_library_s()) return 1;
    std::size_t wanted = std::max<std::size_t>(1, count / names_per_thread);
    return static_cast<unsigned>(std::min<std::size_t>({wanted, processors(), most_threads}));
}

description_batch::description_batch(int dir_fd, std::size_t count,
                                     const std::function<std::string_view(std::size_t)>& name_of)
    : dir_fd_(dir_fd),
      count_(count),
      name_ends_(new uint32_t[count]),
      readings_(new entry_reading[count]),
      done_(new std::atomic<bool>[count]) {
    std::size_t total = 0;
    for (std::size_t i = 0; i < count; ++i) {
        total += name_of(i).size();
        name_ends_[i] = static_cast<uint32_t>(total);
        done_[i].store(false, std::memory_order_relaxed);
    }
    names_.reset(new char[total]);
    for (std::size_t i = 0; i < count; ++i) {
        std::string_view name = name_of(i);
        std::copy(name.begin(), name.end(), names_.get() + (name_ends_[i] - name.size()));
    }
    const unsigned threads = description_threads(count);
    if (threads <= 1) return;
    own_fd_ = own_number_for(dir_fd);
    if (own_fd_ < 0) return;
    dir_fd_ = own_fd_;
    seats_.store(threads - 1, std::memory_order_relaxed);
    helpers& h = own_pool();
    if (h.started.load() == 0) note_host_processor();
    start_helpers(h, helpers_wanted());
    h.post(*this, threads - 1);
    pool_ = &h;
}

description_batch::~description_batch() {
    send_helpers_away();
    if (own_fd_ >= 0) sys.close(own_fd_);
}

// The helpers take no more runs and leave; what they did not come to is
// described on this thread as it is asked for.
void description_batch::send_helpers_away() {
    if (pool_ == nullptr) return;
    closed_.store(true);
    pool_->withdraw(*this);
    pool_ = nullptr;
}

std::string_view description_batch::name(std::size_t i) const {
    std::size_t from = i == 0 ? 0 : name_ends_[i - 1];
    return {names_.get() + from, name_ends_[i] - from};
}

void description_batch::describe_run(std::size_t first, int fd, bool look_up) {
    std::size_t end = std::min(count_, first + run_length);
    for (std::size_t i = first; i < end; ++i) {
        read_entry_at(fd, name(i), readings_[i], look_up);
        done_[i].store(true, std::memory_order_release);
    }
}

// The helpers do not look up the stores of files read lately: the host's
// own thread may fill that table while they work.
void description_batch::help() {
    while (!closed_.load(std::memory_order_relaxed)) {
        std::size_t first = next_.fetch_add(run_length);
        if (first >= count_) break;
        describe_run(first, dir_fd_, false);
    }
}

bool description_batch::take_seat() {
    unsigned left = seats_.load(std::memory_order_relaxed);
    while (left > 0) {
        if (seats_.compare_exchange_weak(left, left - 1)) return true;
    }
    return false;
}

entry_reading description_batch::reading(std::size_t i) {
    while (!done_[i].load(std::memory_order_acquire)) {
        // A run nobody took yet is described here. One that a helper is in
        // the middle of is not waited for (a busy machine may have put the
        // helper aside): the entry is described here too, and the helper's
        // reading goes unused.
        std::size_t first = next_.fetch_add(run_length);
        if (first < count_) {
            describe_run(first, dir_fd_, true);
            continue;
        }
        entry_reading alone;
        read_entry_at(dir_fd_, name(i), alone, true);
        return alone;
    }
    return readings_[i];
}

void describe_entries(int dir_fd, const std::string_view* names, std::size_t count, entry_reading* readings) {
    description_batch batch(dir_fd, count, [names](std::size_t i) { return names[i]; });
    for (std::size_t i = 0; i < count; ++i)
        readings[i] = batch.reading(i);
    batch.send_helpers_away();
    for (std::size_t i = 0; i < count; ++i)
        remember_reading(readings[i]);
}

}  // namespace host::dos

// The first helper starts the others, then makes the ring of the change
// set's wake flags: starting a thread costs its starter tens of
// microseconds, and the first ring a few hundred, which the host's start
// need not wait for.
void host::dos_start_describers() {
    using namespace host::dos;
    helpers& h = own_pool();
    const unsigned wanted = helpers_wanted();
    if (!claim_helper(h, wanted)) return;
    note_host_processor();
    try {
        std::thread first([&h, wanted] {
            start_helpers(h, wanted);
            make_wake_flags_ring();
            h.serve();
        });
        place_apart(first);
        first.detach();
        make_wake_flags_ring_elsewhere();
    } catch (const std::system_error&) {
    }
}

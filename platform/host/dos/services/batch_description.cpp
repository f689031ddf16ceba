// The threads that describe entries side by side: started once, at the
// first batch or earlier (describers_start), and kept for the run, asleep
// between batches, since starting a thread costs as much as describing a
// hundred entries. A process forked from one that had them starts its own.
#include "platform/host/dos/services/batch_description.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/host/dos/linux/host_calls.h"
#include "platform/host/dos/linux/host_process.h"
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

unsigned processors() {
    static const unsigned count = std::max(1u, std::thread::hardware_concurrency());
    return count;
}

// Faults planned by a test count the uses of each call in order: with them
// in place every call is made here, one after another.
bool calls_are_the_library_s() {
    return sys.fstatat == real_calls.fstatat && sys.getxattrat == real_calls.getxattrat &&
           sys.getxattr == real_calls.getxattr;
}

struct batch {
    int dir_fd;
    const std::string_view* names;
    std::size_t count;
    entry_reading* readings;
    std::atomic<std::size_t> next{0};

    // own: the directory opened again for this thread. Threads that
    // share one open directory pass its reference count from processor
    // to processor at every call.
    void work(bool own) {
        int fd = -1;
        for (;;) {
            std::size_t first = next.fetch_add(run_length, std::memory_order_relaxed);
            if (first >= count) break;
            if (own && fd < 0) fd = reopened(dir_fd);
            std::size_t end = std::min(count, first + run_length);
            for (std::size_t i = first; i < end; ++i)
                read_entry_at(fd >= 0 ? fd : dir_fd, names[i], readings[i]);
        }
        if (fd >= 0) sys.close(fd);
    }

    static int reopened(int dir_fd) {
        open_how how{};
        how.flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
        int fd = sys.openat2(dir_fd, ".", &how, sizeof how);
        return fd;
    }
};

// The helpers, asleep until a batch is posted; each helper that wakes
// takes part in it until no names are left. Made once a process and never
// destroyed: helpers may still sleep in it while the process ends.
struct helpers {
    long owner = this_process();
    std::atomic<unsigned> started{0};  // helpers started or being started
    std::mutex lock;
    std::condition_variable posted, finished;
    batch* current = nullptr;
    unsigned long round = 0;
    unsigned working = 0;

    void serve() {
        unsigned long seen = 0;
        std::unique_lock<std::mutex> held(lock);
        for (;;) {
            posted.wait(held, [&] { return round != seen; });
            seen = round;
            // A helper that wakes after the batch was done finds none.
            batch* b = current;
            if (b == nullptr) continue;
            ++working;
            held.unlock();
            b->work(true);
            held.lock();
            if (--working == 0) finished.notify_all();
        }
    }

    // The batch described by this thread and every helper that comes to
    // it in time; back once no helper touches it any more.
    void run(batch& b) {
        {
            std::lock_guard<std::mutex> held(lock);
            current = &b;
            ++round;
        }
        posted.notify_all();
        b.work(false);
        std::unique_lock<std::mutex> held(lock);
        current = nullptr;
        finished.wait(held, [&] { return working == 0; });
    }
};

helpers* pool = nullptr;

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
            std::thread([&h] { h.serve(); }).detach();
        } catch (const std::system_error&) {
            return;
        }
    }
}

helpers& own_pool() {
    if (pool == nullptr || pool->owner != this_process()) pool = new helpers;
    return *pool;
}

unsigned helpers_wanted() {
    return std::min(processors(), most_threads) - 1;
}

}  // namespace

unsigned description_threads(std::size_t count) {
    if (!calls_are_the_library_s()) return 1;
    std::size_t wanted = std::max<std::size_t>(1, count / names_per_thread);
    return static_cast<unsigned>(std::min<std::size_t>({wanted, processors(), most_threads}));
}

void describe_entries(int dir_fd, const std::string_view* names, std::size_t count, entry_reading* readings) {
    batch b;
    b.dir_fd = dir_fd;
    b.names = names;
    b.count = count;
    b.readings = readings;
    if (description_threads(count) > 1) {
        helpers& h = own_pool();
        start_helpers(h, helpers_wanted());
        h.run(b);
    } else {
        b.work(false);
    }
    for (std::size_t i = 0; i < count; ++i)
        remember_reading(readings[i]);
}

}  // namespace host::dos

// The first helper starts the others: starting a thread costs its starter
// tens of microseconds, which the host's start need not wait for.
void host::dos_start_describers() {
    using namespace host::dos;
    helpers& h = own_pool();
    const unsigned wanted = helpers_wanted();
    if (!claim_helper(h, wanted)) return;
    try {
        std::thread([&h, wanted] {
            start_helpers(h, wanted);
            h.serve();
        }).detach();
    } catch (const std::system_error&) {
    }
}

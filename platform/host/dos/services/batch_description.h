// Many entries of one directory described at once. Each entry costs two
// calls into the kernel (its stat data and its stored attributes), and a
// thousand of them one after another were most of the first screen's
// time; a few threads side by side make the same calls in a fraction of it,
// while the search hands out the entries already described.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/dos/services/file_attributes.h"

namespace host::dos {

struct helpers;

// The names of the directory open as dir_fd, described as read_entry_at
// describes each: by the host's helper threads from the moment it is made,
// and by this thread wherever it asks for a name that no helper has come
// to. On this thread alone, in order as asked (dir_fd must then stay open
// while the batch is asked), while a test's faults count the calls, where
// there is one processor, or where the directory cannot be opened again.
class description_batch {
public:
    // name_of(i) is asked twice for each i, both times here.
    description_batch(int dir_fd, std::size_t count,
                      const std::function<std::string_view(std::size_t)>& name_of);
    ~description_batch();
    description_batch(const description_batch&) = delete;
    description_batch& operator=(const description_batch&) = delete;

    std::size_t size() const { return count_; }
    // Whether helpers describe it (else this thread does, as asked).
    bool side_by_side() const { return pool_ != nullptr; }
    // The reading of name i: a helper's, or made here when no helper has
    // finished it yet.
    entry_reading reading(std::size_t i);
    // Whether a helper (or this thread) has finished name i: its reading
    // is then had without a call.
    bool finished(std::size_t i) const { return done_[i].load(std::memory_order_acquire); }

    // Name runs for one thread at a time; used by the helpers.
    void help();
    // Whether a helper may join: a batch has seats for as many as
    // description_threads gives it besides this thread.
    bool take_seat();

    // The helpers leave the batch; what they did not come to is described
    // here as it is asked for.
    void send_helpers_away();

private:
    std::string_view name(std::size_t i) const;
    void describe_run(std::size_t first, int fd, bool look_up);

    int dir_fd_;
    int own_fd_ = -1;
    std::size_t count_;
    // Copied, each buffer made to its size at once: the listing may drop
    // its own names meanwhile, and a batch is made beside a whole listing.
    std::unique_ptr<char[]> names_;
    std::unique_ptr<uint32_t[]> name_ends_;
    std::unique_ptr<entry_reading[]> readings_;
    std::unique_ptr<std::atomic<bool>[]> done_;
    std::atomic<std::size_t> next_{0};
    std::atomic<bool> closed_{false};
    std::atomic<unsigned> seats_{0};
    unsigned helping_ = 0;     // helpers at work on it (under the helpers' lock)
    helpers* pool_ = nullptr;  // the helpers it was posted to, while they may come to it
    friend struct helpers;
};

// Each name read into its reading, as read_entry_at reads it, then
// remembered (remember_reading) in order: a batch asked for every name.
void describe_entries(int dir_fd, const std::string_view* names, std::size_t count, entry_reading* readings);

// How many threads a batch of count names would use.
unsigned description_threads(std::size_t count);

}  // namespace host::dos

/*
 * Answers free-space questions from one kept statvfs result per drive unit, and asks the file
 * system again once that result no longer stands. Growth reported by writes is added up beside the
 * result and subtracted only in the copy handed out, so the stored result stays as it was read.
 * Forgetting clears the kept flags, which forces a real look.
 */
#include "platform/host/dos/services/kept_free_space.h"

#include "platform/host/dos/linux/dos_time.h"
#include "platform/host/dos/linux/errno_to_dos.h"

namespace host::dos {

namespace {

constexpr int units = 26;
constexpr int64_t kept_nanoseconds = 250'000'000;
// Below this much free space every look is real.
constexpr uint64_t near_full_bytes = 64ull << 20;

struct kept_figure {
    bool kept = false;
    dev_t device = 0;  // of the drive's root
    timespec taken{};
    struct statvfs fs {};
    uint64_t used_since = 0;  // blocks the host's writes took since the look
};

kept_figure figures[units];

int64_t nanoseconds_between(const timespec& from, const timespec& to) {
    return (static_cast<int64_t>(to.tv_sec) - from.tv_sec) * 1'000'000'000 + (to.tv_nsec - from.tv_nsec);
}

uint64_t block_of(const struct statvfs& fs) {
    uint64_t block = fs.f_frsize ? fs.f_frsize : fs.f_bsize;
    return block ? block : 512;
}

uint64_t blocks_left(const kept_figure& f) {
    uint64_t free = f.fs.f_bavail;
    // Stops at zero, as the unsigned difference would otherwise wrap to a huge figure.
    return free > f.used_since ? free - f.used_since : 0;
}

bool still_stands(const kept_figure& f, const timespec& now) {
    if (!f.kept) return false;
    // A clock set back counts as time gone by.
    int64_t age = nanoseconds_between(f.taken, now);
    if (age < 0 || age >= kept_nanoseconds) return false;
    return blocks_left(f) * block_of(f.fs) > near_full_bytes;
}

}  // namespace

bool look_at_free_space(int unit, const std::string& root, struct statvfs& fs, int& error) {
    kept_figure& f = figures[unit];
    timespec now = host_clock_now();
    if (!still_stands(f, now)) {
        // statvfs fills the kept entry in place, so the entry is dropped first: a failed look
        // leaves nothing that passes for a figure.
        f.kept = false;
        struct stat st;
        if (sys.stat(root.c_str(), &st) != 0 || sys.statvfs(root.c_str(), &f.fs) != 0) {
            error = last_error();
            return false;
        }
        f = {.kept = true, .device = st.st_dev, .taken = now, .fs = f.fs, .used_since = 0};
    }
    fs = f.fs;
    uint64_t used = f.used_since;
    fs.f_bavail = blocks_left(f);
    fs.f_bfree = fs.f_bfree > used ? fs.f_bfree - used : 0;
    return true;
}

void note_space_taken(dev_t device, uint64_t old_end, uint64_t new_end) {
    if (new_end <= old_end) return;
    for (kept_figure& f : figures) {
        // Drives whose roots share a file system are each charged.
        if (!f.kept || f.device != device) continue;
        uint64_t block = block_of(f.fs);
        // Both ends round up to whole blocks: with 4096-byte blocks, growth from 100 to 5000 bytes
        // adds 2 - 1 = 1, and from 100 to 4000 adds none.
        f.used_since += (new_end + block - 1) / block - (old_end + block - 1) / block;
    }
}

void forget_free_space() {
    for (kept_figure& f : figures)
        f.kept = false;
}

}  // namespace host::dos

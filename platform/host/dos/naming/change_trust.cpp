// The watches behind the trusted listings, and the events applied to them.
#include "platform/host/dos/naming/change_trust.h"

#include <list>
#include <unordered_map>
#include <vector>

#include "platform/host/dos/linux/change_watch.h"
#include "platform/host/dos/linux/file_system_kind.h"
#include "platform/host/dos/services/drive_map.h"
#include "platform/host/dos/services/entry_descriptions.h"

namespace host::dos {

namespace {

// Watches are a resource of the user's, shared with every program: the
// host holds at most this many, releasing the least recently used.
constexpr std::size_t most_watches = 4096;

struct watch_state {
    int watch = -1;
    std::list<uint32_t>::iterator recent;
    bool names_changed = false;  // since the listing was last read
};

std::vector<watch_state> states;  // by listing number - 1
std::unordered_map<int, uint32_t> number_of_watch;
std::list<uint32_t> recent;  // listing numbers, the most recently used first
uint64_t generation = 1;

enum class remoteness : uint8_t { unknown, local, remote };
remoteness drive_remoteness[letters];

watch_state* state_of(uint32_t number) {
    if (number == 0 || number > states.size()) return nullptr;
    return &states[number - 1];
}

void release(uint32_t number) {
    watch_state* state = state_of(number);
    if (state == nullptr || state->watch < 0) return;
    release_watch(state->watch);
    forget_descriptions(number);
    number_of_watch.erase(state->watch);
    recent.erase(state->recent);
    *state = watch_state{};
    ++generation;
    // Events since the read were applied in place, so the stamp of the
    // read no longer stands for what the listing shows.
    if (directory_listing* listing = listing_if_live(number)) listing->trusted = false;
}

bool below(const std::string& path, const std::string& root) {
    if (root == "/") return true;
    return path.compare(0, root.size(), root) == 0 &&
           (path.size() == root.size() || path[root.size()] == '/');
}

// Another machine's changes to a network file system send no event here.
bool on_remote_drive(const std::string& host_dir) {
    int best = -1;
    for (int d = 0; d < drive_count; ++d)
        if (drives[d].mapped && below(host_dir, drives[d].root) &&
            (best < 0 || drives[d].root.size() > drives[best].root.size()))
            best = d;
    if (best < 0) return true;
    remoteness& known = drive_remoteness[best];
    if (known == remoteness::unknown)
        known = drives[best].remote || is_network_directory(drives[best].root) ? remoteness::remote
                                                                               : remoteness::local;
    return known == remoteness::remote;
}

void distrust(directory_listing& listing) {
    listing.trusted = false;
    forget_descriptions(listing.number);
    ++generation;
}

// The entry an event names no longer looks as it was described.
void forget_named(const directory_listing& listing, std::string_view name) {
    long index = listing.given_host(name);
    if (index >= 0) forget_description(listing.number, static_cast<uint32_t>(index));
}

void overflowed() {
    for (uint32_t number = 1; number <= states.size(); ++number)
        if (states[number - 1].watch >= 0)
            if (directory_listing* listing = listing_if_live(number)) listing->trusted = false;
    forget_all_descriptions();
    ++generation;
}

void apply(const change_event& event) {
    if (event.kind == change_kind::overflow) return overflowed();
    auto found = number_of_watch.find(event.watch);
    if (found == number_of_watch.end()) return;  // a watch released since
    uint32_t number = found->second;
    directory_listing* listing = listing_if_live(number);
    if (listing == nullptr) return;
    if (event.kind == change_kind::added || event.kind == change_kind::removed)
        states[number - 1].names_changed = true;
    switch (event.kind) {
        case change_kind::added:
            // The host's own creates come back here too: a name already
            // there keeps its entry and its DOS name.
            forget_named(*listing, event.name);
            listing->add(event.name);
            break;
        case change_kind::removed:
            forget_named(*listing, event.name);
            listing->remove(event.name);
            if (event.is_directory) ++generation;
            break;
        case change_kind::changed:
            forget_named(*listing, event.name);
            if (event.is_directory) ++generation;
            break;
        case change_kind::self:
            distrust(*listing);
            break;
        case change_kind::gone: {
            watch_state& state = states[number - 1];
            number_of_watch.erase(found);
            recent.erase(state.recent);
            state = watch_state{};
            distrust(*listing);
            break;
        }
        case change_kind::overflow:
            break;
    }
}

}  // namespace

void drain_changes() {
    drain_events(apply);
}

void watch_for_read(directory_listing& listing) {
    if (states.size() < listing.number) states.resize(listing.number);
    watch_state& state = states[listing.number - 1];
    // The stamp is taken after this: an event queued since shows a change.
    state.names_changed = false;
    if (state.watch >= 0) return;
    if (on_remote_drive(listing.host_dir)) return;
    if (recent.size() >= most_watches) release(recent.back());
    int error = 0;
    int watch = watch_directory(listing.host_dir, error);
    if (watch < 0) return;  // the limit reached: this one is looked at as before
    // The same directory under a watch already held (its listing was
    // replaced): the watch now speaks for this listing.
    auto [held, fresh] = number_of_watch.try_emplace(watch, listing.number);
    if (!fresh && held->second != listing.number) {
        watch_state& before = states[held->second - 1];
        recent.erase(before.recent);
        before = watch_state{};
        held->second = listing.number;
    }
    recent.push_front(listing.number);
    state = {watch, recent.begin(), false};
}

bool vouched_for(const directory_listing& listing) {
    watch_state* state = state_of(listing.number);
    if (state == nullptr || state->watch < 0) return false;
    recent.splice(recent.begin(), recent, state->recent);
    return true;
}

bool stamp_holds(const directory_listing& listing) {
    const watch_state* state = state_of(listing.number);
    return listing.trusted && state != nullptr && state->watch >= 0 && !state->names_changed;
}

void release_listing_watch(uint32_t number) {
    release(number);
}

void forget_watches() {
    close_watches();
    forget_all_descriptions();
    states.clear();
    number_of_watch.clear();
    recent.clear();
    for (remoteness& known : drive_remoteness)
        known = remoteness::unknown;
    ++generation;
}

uint64_t structure_generation() {
    return generation;
}

}  // namespace host::dos

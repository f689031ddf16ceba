// The names of one host directory with the DOS name of each, kept for the
// whole run: a DOS name once given to a host name stays that name's, and is
// never given to another host name of the directory, however the directory
// changes (a program acts on files by these names, across many calls). The
// first read numbers aliases in host-name order; names seen later are
// numbered after every number given before. A directory is known by its
// device and inode, so a rename or a second drive letter changes nothing.
//
// A listing is read again when the directory's identity, size or times
// changed since, and when it was read so soon after a change that the
// host's clock could hide a second one. The host's own creates, renames and
// deletes update the listing in place instead.
//
// Memory follows what is in use: when the live listings take more than a
// budget, the least recently used ones are dropped to a remnant (see
// listing_remnant.cpp) that keeps every name given and every position, so
// that a dropped listing comes back exactly as it was. Never dropped: one
// used in the current DOS call or the two before it (a call may hold
// listings of two paths), nor the current directory of a drive. Anything
// that holds on to a listing across calls holds its number, not a pointer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/host/dos/linux/host_calls.h"
#include "platform/host/dos/naming/alias_table.h"
#include "platform/host/dos/naming/name_index.h"
#include "platform/host/dos/naming/name_store.h"

namespace host::dos {

// How an entry's DOS name is made from its host name: none (no alias was
// left), the plain name, the alias of the name's own stem with a number,
// or a name given as it was (carried from a copy source), kept apart.
enum class dos_kind : uint8_t { none = 0, plain = 1, alias = 2, given = 3 };

// Eight bytes: a host name is at most 255 bytes long (NAME_MAX), and the
// DOS name is made again from the host name when it is asked for.
struct listing_entry {
    uint32_t name_offset;
    uint32_t name_length : 8;
    uint32_t present : 1;  // in the directory as last seen
    uint32_t kind : 2;     // a dos_kind
    uint32_t number : 20;  // of an alias
};
static_assert(sizeof(listing_entry) == 8);

struct directory_stamp {
    dev_t device;
    ino_t inode;
    off_t size;
    nlink_t links;
    timespec mtime;
    timespec ctime;
};

struct directory_listing {
    uint32_t number = 0;  // of this run, never 0
    std::string host_dir;
    name_store names;                    // the host names, one after another
    std::vector<listing_entry> entries;  // in the order first seen: a position never moves
    directory_stamp stamp{};
    bool trusted = false;  // false: read again on the next use

    std::string_view host_name(const listing_entry& entry) const {
        return names.at(entry.name_offset, entry.name_length);
    }
    // The entry's DOS name; length 0 only when no alias is left (a million
    // names of one stem).
    short_name dos_name(const listing_entry& entry) const;
    static bool has_dos_name(const listing_entry& entry) {
        return static_cast<dos_kind>(entry.kind) != dos_kind::none;
    }
    // The present entry of a DOS name (upper case) or of a host name; -1
    // for none.
    long find_dos(std::string_view dos_name) const;
    long find_host(std::string_view host_name) const;
    // Any entry, present or gone, that holds the DOS name or host name.
    long given_dos(std::string_view dos_name) const;
    long given_host(std::string_view host_name) const;

    // A host name now in the directory, named as a new name is (or as it
    // was when it had been seen before); its entry.
    uint32_t add(std::string_view host_name);
    // The same with the DOS name wanted, when that name is free; -1
    // otherwise, with nothing changed.
    long add_as(std::string_view host_name, const short_name& wanted);
    void remove(std::string_view host_name);

    // The books of the read: begin marks every entry gone, see marks one
    // name as there (new names wait), end names the new ones in host-name
    // order.
    void begin_read();
    void see(std::string_view host_name);
    void end_read();
    void abandon_read();

    std::size_t memory_use() const;

    // Down to the remnant, and back as it was (untrusted: read again on
    // the next use).
    bool dropped() const { return is_dropped; }
    void drop();
    void restore();

    // Kept by the module of listings: the last call it was used in, the
    // memory it was counted with, its neighbours in the order of use.
    uint64_t last_call = 0;
    std::size_t counted = 0;
    uint32_t newer = 0, older = 0;

private:
    mutable name_index by_host;  // made on the first look by host name
    mutable bool host_indexed = false;
    name_index by_dos;
    std::size_t dos_count = 0;
    uint32_t first_new = 0;  // the first name new to the read under way
    bool reading = false;
    // The next alias number of a counter whose next number is past 2; a
    // counter not here starts at 1, or at 2 when its first alias is given
    // (see next_number): random long names, each a counter of its own,
    // need no room here.
    std::unordered_map<uint64_t, uint32_t> numbers;
    std::unordered_map<uint32_t, short_name> given_names;  // of entries of kind given
    std::string remnant;                                   // the listing while it is dropped
    bool is_dropped = false;

    uint32_t append(std::string_view host_name);
    void give(uint32_t index, const short_name& name);
    long give_unless_held(uint32_t index, const short_name& name, dos_kind kind, uint32_t number);
    // Where a counter that went past 2 started in one naming, and its stem.
    struct naming_start {
        uint32_t number;
        alias_stem stem;
    };
    using naming_starts = std::unordered_map<uint64_t, naming_start>;
    void note_start(naming_starts& starts, uint64_t key, const alias_stem& stem, uint32_t number) const;
    uint32_t past_held(long holder, uint32_t number, const naming_starts& starts) const;
    void set_dos(uint32_t index, const short_name& name, dos_kind kind, uint32_t number);
    bool dos_is(uint32_t index, std::string_view wanted) const;
    void name_new(uint32_t first);
    void index_hosts_from(uint32_t first);
    bool make_room(name_index& table, std::size_t count, bool dos, bool whole = false);
    void index_hosts() const;
    void rebuild(name_index& table, bool dos);
    uint32_t next_number(const alias_stem& stem, uint64_t key) const;
    void note_number(uint64_t key, uint32_t next);
    void restore_entry(std::string_view host_name, bool present, dos_kind kind, uint32_t number,
                       std::string_view given);
};

// The listing of host_dir as it is now, read again where it changed; nullptr
// with the host's error code in error when the directory cannot be read. Listings
// live (dropped or not) until forget_listings; a pointer holds for the
// current DOS call.
directory_listing* read_listing(const std::string& host_dir, int& error);
// The same with the directory's stat just taken by the caller.
directory_listing* read_listing(const std::string& host_dir, const struct stat& st, int& error);
// The listing of a number from a find record, brought back when it was
// dropped; nullptr when there is none.
directory_listing* listing_numbered(uint32_t number);
// The listing of a number while it is live, as it is, not counted as used
// (for the changes applied to listings); nullptr when there is none or it
// is dropped.
directory_listing* listing_if_live(uint32_t number);
// At the start of every DOS call: listings used from here on belong to it.
void note_dos_call();
// The bytes the live listings may take before old ones are dropped.
constexpr std::size_t default_listing_budget = 4u << 20;
void set_listing_budget(std::size_t bytes);
// Whether the listing of host_dir is down to its remnant now (nothing is
// brought back or read).
bool is_listing_dropped(const std::string& host_dir);
// How many listings are live now.
std::size_t live_listings();
// A listing of host names (any order) that no directory stands behind, as
// a first read names them.
directory_listing make_listing(const std::vector<std::string>& host_names);
// After the host's own change of the directory: its new stamp, so that the
// change does not make the listing be read again.
void note_own_change(directory_listing& listing);
// The directory opened (for the *at calls), or -1; closed by the listing's
// module when too many are open.
int directory_fd(directory_listing& listing);
void forget_listings();

}  // namespace host::dos

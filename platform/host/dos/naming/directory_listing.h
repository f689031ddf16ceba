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
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/host/dos/linux/host_calls.h"
#include "platform/host/dos/naming/alias_table.h"

namespace host::dos {

struct listing_entry {
    uint32_t name_offset;
    uint16_t name_length;
    bool present;    // in the directory as last seen
    short_name dos;  // length 0 only when no alias is left (a million names of one stem)
};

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
    std::string names;                   // the host names, one after another
    std::vector<listing_entry> entries;  // in the order first seen: a position never moves
    directory_stamp stamp{};
    bool trusted = false;  // false: read again on the next use

    std::string_view host_name(const listing_entry& entry) const {
        return {names.data() + entry.name_offset, entry.name_length};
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

private:
    std::vector<uint32_t> by_host;  // open hash tables of entry index + 1
    std::vector<uint32_t> by_dos;
    std::size_t dos_count = 0;
    uint32_t first_new = 0;                          // the first name new to the read under way
    std::unordered_map<uint64_t, uint32_t> numbers;  // next alias number per counter key

    uint32_t append(std::string_view host_name);
    void give(uint32_t index, const short_name& name);
    bool give_if_free(uint32_t index, const short_name& name);
    void name_new(uint32_t first);
    void index_hosts_from(uint32_t first);
    bool make_room(std::vector<uint32_t>& table, std::size_t count, bool dos);
    void rebuild(std::vector<uint32_t>& table, bool dos);
};

// The listing of host_dir as it is now, read again where it changed; nullptr
// with the host's error code in error when the directory cannot be read. Listings
// live until forget_listings.
directory_listing* read_listing(const std::string& host_dir, int& error);
// The same with the directory's stat just taken by the caller.
directory_listing* read_listing(const std::string& host_dir, const struct stat& st, int& error);
// The listing of a number from a find record; nullptr when there is none.
directory_listing* listing_numbered(uint32_t number);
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

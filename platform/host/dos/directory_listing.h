// The names of one host directory with the DOS name of each. Listings are
// kept for speed, but only while the directory is unchanged: every use checks
// the directory's identity, size and times, and a listing read so soon after
// a change that the host's clock could hide a second change is read again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/dos/alias_table.h"

namespace host::dos {

struct listing_entry {
    uint32_t name_offset;
    uint16_t name_length;
    short_name dos;
};

struct directory_listing {
    std::string names;                   // the host names, one after another
    std::vector<listing_entry> entries;  // in bytewise order of host name
    std::vector<uint32_t> by_dos_name;   // entry indexes in order of DOS name

    std::string_view host_name(const listing_entry& entry) const {
        return {names.data() + entry.name_offset, entry.name_length};
    }
    // The entry of a DOS name (upper case) or of a host name; -1 for none.
    long find_dos(std::string_view dos_name) const;
    long find_host(std::string_view host_name) const;
};

// The listing of host_dir as it is now; nullptr with errno's value in error
// when the directory cannot be read.
std::shared_ptr<const directory_listing> read_listing(const std::string& host_dir, int& error);
// Builds a listing from host names (any order), as read_listing does.
std::shared_ptr<directory_listing> make_listing(std::vector<std::string> host_names);
void forget_listings();

}  // namespace host::dos

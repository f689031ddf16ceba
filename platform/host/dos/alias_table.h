// The names DOS sees for the host names of one directory: a name that is a
// plain 8.3 name once upper-cased is shown that way, every other one gets a
// NAME~N.EXT alias. The table depends on nothing but the directory's names,
// so the same directory gives the same aliases on every read.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace host::dos {

struct short_name {
    char text[13];  // NUL-terminated, upper case
    uint8_t length;
    std::string_view view() const { return {text, length}; }
};

// sorted_host_names in bytewise order; gives one name per host name, unique
// in the directory (length 0 only when no alias is left, which needs a
// million names of one stem).
void assign_short_names(const std::vector<std::string_view>& sorted_host_names,
                        std::vector<short_name>& names);

}  // namespace host::dos

// The names DOS sees for host names: a name that is a plain 8.3 name once
// upper-cased is shown that way, every other one gets a NAME~N.EXT alias.
// Which number an alias gets is the business of the directory's listing,
// which keeps every name it has given for the whole run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace host::dos {

struct short_name {
    char text[13];  // NUL-terminated, upper case
    uint8_t length;
    std::string_view view() const { return {text, length}; }
};

constexpr uint32_t last_alias_number = 999999;

// The plain DOS name of a host name that can stand as it is.
bool plain_name_of(std::string_view host_name, short_name& name);

// What the aliases of one host name are made of.
struct alias_stem {
    std::string base;  // one to six bytes
    std::string ext;   // at most three bytes
    // Names whose aliases can only differ in their number share a counter:
    // the six characters an alias shows at most, and the extension.
    uint64_t counter_key() const;
};
alias_stem stem_of(std::string_view host_name);
void alias_with(const alias_stem& stem, uint32_t number, short_name& name);
// The number of an alias NAME~N[.EXT], 0 when the name shows none.
uint32_t alias_number_in(std::string_view dos_name);

}  // namespace host::dos

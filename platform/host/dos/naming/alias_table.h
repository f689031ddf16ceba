// The names DOS sees for host names: a name that is a plain 8.3 name once
// upper-cased is shown that way, every other one gets a NAME~N.EXT alias.
// Which number an alias gets is the business of the directory's listing,
// which keeps every name it has given for the whole run.
#pragma once

#include <cstdint>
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
// The same for a host name that plain_name_of took before: only made, not
// checked again.
void known_plain_name(std::string_view host_name, short_name& name);

// What the aliases of one host name are made of: made for every try of a
// number, so kept out of the heap.
struct alias_stem {
    char base[6];  // one to six bytes
    char ext[3];   // at most three bytes
    uint8_t base_length = 0;
    uint8_t ext_length = 0;
    std::string_view base_view() const { return {base, base_length}; }
    std::string_view ext_view() const { return {ext, ext_length}; }
    bool operator==(const alias_stem& other) const {
        return base_view() == other.base_view() && ext_view() == other.ext_view();
    }
    // Names whose aliases can only differ in their number share a counter:
    // the six characters an alias shows at most, and the extension.
    uint64_t counter_key() const;
};
alias_stem stem_of(std::string_view host_name);
void alias_with(const alias_stem& stem, uint32_t number, short_name& name);
// The number of an alias NAME~N[.EXT], 0 when the name shows none.
uint32_t alias_number_in(std::string_view dos_name);

}  // namespace host::dos

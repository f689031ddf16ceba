// What a dropped listing keeps: every entry, present or gone, in its place,
// with its host name and how its DOS name was made, packed one after
// another. A plain name and an alias of the name's own stem are kept as a
// kind (and a number), not as text, since the host name gives them back;
// only a name carried from elsewhere is kept as it was given. Exact names,
// no hashes: no two host names can be taken for one, and an entry comes
// back at its position, so a search resumed over a dropped listing neither
// skips nor repeats.
//
// An entry: the host name's length (7 bits a byte, low first), a byte of
// kind and presence, the alias number in three bytes or the given name's
// length and text, then the host name.
#include <cstring>

#include "platform/host/dos/naming/directory_listing.h"

namespace host::dos {

namespace {

enum kind : uint8_t { no_name = 0, plain = 1, numbered_alias = 2, given = 3 };
constexpr uint8_t present_bit = 0x80;

void put_length(std::string& out, std::size_t length) {
    for (; length >= 0x80; length >>= 7)
        out.push_back(static_cast<char>((length & 0x7F) | 0x80));
    out.push_back(static_cast<char>(length));
}

std::size_t get_length(std::string_view in, std::size_t& at) {
    std::size_t length = 0;
    for (int shift = 0;; shift += 7) {
        auto byte = static_cast<uint8_t>(in[at++]);
        length |= static_cast<std::size_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) return length;
    }
}

// The number of an alias NAME~N[.EXT], 0 when the name has none.
uint32_t alias_number_in(std::string_view dos) {
    std::size_t tilde = dos.rfind('~');
    if (tilde == std::string_view::npos) return 0;
    uint32_t number = 0;
    for (std::size_t i = tilde + 1; i < dos.size() && dos[i] != '.'; ++i) {
        if (dos[i] < '0' || dos[i] > '9' || number > last_alias_number) return 0;
        number = number * 10 + static_cast<uint32_t>(dos[i] - '0');
    }
    return number <= last_alias_number ? number : 0;
}

// How the DOS name of a host name was made: its kind, and the number of
// an alias.
kind kind_of(std::string_view host, const short_name& dos, uint32_t& number) {
    number = 0;
    if (dos.length == 0) return no_name;
    short_name made;
    if (plain_name_of(host, made) && made.view() == dos.view()) return plain;
    number = alias_number_in(dos.view());
    if (number != 0) {
        alias_with(stem_of(host), number, made);
        if (made.view() == dos.view()) return numbered_alias;
    }
    return given;
}

template <class Vector>
void release(Vector& held) {
    Vector().swap(held);
}

}  // namespace

void directory_listing::drop() {
    if (is_dropped) return;
    std::string packed;
    for (const listing_entry& entry : entries) {
        std::string_view host = host_name(entry);
        uint32_t number;
        kind k = kind_of(host, entry.dos, number);
        put_length(packed, host.size());
        packed.push_back(static_cast<char>(k | (entry.present ? present_bit : 0)));
        if (k == numbered_alias) {
            for (int i = 0; i < 3; ++i)
                packed.push_back(static_cast<char>(number >> (8 * i)));
        } else if (k == given) {
            packed.push_back(static_cast<char>(entry.dos.length));
            packed.append(entry.dos.view());
        }
        packed.append(host);
    }
    packed.shrink_to_fit();
    remnant = std::move(packed);
    release(names);
    release(entries);
    release(by_host);
    release(by_dos);
    std::unordered_map<uint64_t, uint32_t>().swap(numbers);
    dos_count = 0;
    first_new = 0;
    trusted = false;
    is_dropped = true;
}

void directory_listing::restore_entry(std::string_view host, bool present, const short_name& dos) {
    uint32_t index = append(host);
    entries[index].present = present;
    if (dos.length == 0) return;
    entries[index].dos = dos;
    ++dos_count;
}

void directory_listing::restore() {
    if (!is_dropped) return;
    std::string_view in = remnant;
    for (std::size_t at = 0; at < in.size();) {
        std::size_t length = get_length(in, at);
        auto flags = static_cast<uint8_t>(in[at++]);
        auto k = static_cast<kind>(flags & ~present_bit);
        short_name dos{{0}, 0};
        uint32_t number = 0;
        std::string_view given_name;
        if (k == numbered_alias) {
            for (int i = 0; i < 3; ++i)
                number |= static_cast<uint32_t>(static_cast<uint8_t>(in[at++])) << (8 * i);
        } else if (k == given) {
            std::size_t given_length = static_cast<uint8_t>(in[at++]);
            given_name = in.substr(at, given_length);
            at += given_length;
        }
        std::string_view host = in.substr(at, length);
        at += length;
        if (k == plain) {
            plain_name_of(host, dos);
        } else if (k == numbered_alias || k == no_name) {
            alias_stem stem = stem_of(host);
            if (k == numbered_alias) alias_with(stem, number, dos);
            // A counter that ran out stays out.
            note_number(stem.counter_key(), k == no_name ? last_alias_number + 1 : number + 1);
        } else {
            std::memcpy(dos.text, given_name.data(), given_name.size());
            dos.length = static_cast<uint8_t>(given_name.size());
        }
        restore_entry(host, (flags & present_bit) != 0, dos);
    }
    release(remnant);
    is_dropped = false;
    make_room(by_host, entries.size(), false);
    make_room(by_dos, dos_count, true);
}

}  // namespace host::dos

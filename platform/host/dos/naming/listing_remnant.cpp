// What a dropped listing keeps: every entry, present or gone, in its place,
// with its host name and how its DOS name is made, packed one after
// another: a plain name and an alias of the name's own stem as a kind (and
// a number), since the host name gives them back; only a name carried from
// elsewhere as the text it was given. Exact names, no hashes: no two host
// names can be taken for one, and an entry comes back at its position, so
// a search resumed over a dropped listing neither skips nor repeats.
//
// An entry: the host name's length (7 bits a byte, low first), a byte of
// kind and presence, the alias number in three bytes or the given name's
// length and text, then the host name.
#include <cstring>
#include <utility>

#include "platform/host/dos/naming/directory_listing.h"

namespace host::dos {

namespace {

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

// Its memory given back (an emptied string or vector keeps it).
template <class Held>
void release(Held& held) {
    Held empty;
    std::swap(held, empty);
}

}  // namespace

void directory_listing::drop() {
    if (is_dropped) return;
    std::string packed;
    for (const listing_entry& entry : entries) {
        std::string_view host = host_name(entry);
        auto kind = static_cast<dos_kind>(entry.kind);
        put_length(packed, host.size());
        packed.push_back(static_cast<char>(entry.kind | (entry.present ? present_bit : 0)));
        if (kind == dos_kind::alias) {
            for (int i = 0; i < 3; ++i)
                packed.push_back(static_cast<char>(entry.number >> (8 * i)));
        } else if (kind == dos_kind::given) {
            short_name given = dos_name(entry);
            packed.push_back(static_cast<char>(given.length));
            packed.append(given.view());
        }
        packed.append(host);
    }
    packed.shrink_to_fit();
    remnant = std::move(packed);
    release(names);
    release(entries);
    by_host.release();
    host_indexed = false;
    by_dos.release();
    release(numbers);
    release(given_names);
    dos_count = 0;
    first_new = 0;
    reading = false;
    trusted = false;
    is_dropped = true;
}

void directory_listing::restore_entry(std::string_view host, bool present, dos_kind kind, uint32_t number,
                                      std::string_view given) {
    uint32_t index = append(host);
    entries[index].present = present;
    if (kind == dos_kind::none) {
        // A counter that ran out stays out.
        note_number(stem_of(host).counter_key(), last_alias_number + 1);
        return;
    }
    short_name name{{0}, 0};
    if (kind == dos_kind::given) {
        std::memcpy(name.text, given.data(), given.size());
        name.length = static_cast<uint8_t>(given.size());
    }
    if (kind == dos_kind::alias) note_number(stem_of(host).counter_key(), number + 1);
    set_dos(index, name, kind, number);
}

void directory_listing::restore() {
    if (!is_dropped) return;
    std::string_view in = remnant;
    for (std::size_t at = 0; at < in.size();) {
        std::size_t length = get_length(in, at);
        auto flags = static_cast<uint8_t>(in[at++]);
        auto kind = static_cast<dos_kind>(flags & ~present_bit);
        uint32_t number = 0;
        std::string_view given;
        if (kind == dos_kind::alias) {
            for (int i = 0; i < 3; ++i)
                number |= static_cast<uint32_t>(static_cast<uint8_t>(in[at++])) << (8 * i);
        } else if (kind == dos_kind::given) {
            std::size_t given_length = static_cast<uint8_t>(in[at++]);
            given = in.substr(at, given_length);
            at += given_length;
        }
        restore_entry(in.substr(at, length), (flags & present_bit) != 0, kind, number, given);
        at += length;
    }
    release(remnant);
    is_dropped = false;
    make_room(by_dos, dos_count, true, true);
}

}  // namespace host::dos

// Alias assignment. Plain names are placed first, in host-name order (the
// first of names that differ only in case keeps the plain name); aliases are
// then numbered per stem in the same order, skipping every name already
// taken, so that an alias never hides a real name.
#include "platform/host/dos/alias_table.h"

#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "platform/host/dos/code_page.h"
#include "platform/host/dos/dos_name.h"

namespace host::dos {

namespace {

constexpr uint32_t last_alias_number = 999999;

// The characters of an alias part: letters upper-cased, blanks and dots
// dropped, whatever DOS refuses made "_"; double-byte characters stay whole.
std::string alias_part(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = char_length(text, i);
        if (length == 2) {
            out.append(text.substr(i, 2));
        } else {
            char c = text[i];
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            if (c != ' ' && c != '.') out += is_name_char(static_cast<uint8_t>(c)) ? c : '_';
        }
        i += length;
    }
    return out;
}

// The longest start of text of at most width bytes that splits no
// double-byte character.
std::string_view cut(std::string_view text, std::size_t width) {
    std::size_t end = 0;
    while (end < text.size()) {
        std::size_t length = char_length(text, end);
        if (end + length > width) break;
        end += length;
    }
    return text.substr(0, end);
}

struct stem {
    std::string base;
    std::string ext;
};

stem stem_of(std::string_view dos_bytes) {
    std::size_t start = dos_bytes.find_first_not_of('.');
    std::string_view text = start == std::string_view::npos ? std::string_view{} : dos_bytes.substr(start);
    std::size_t dot = text.rfind('.');
    stem s;
    if (dot == std::string_view::npos) {
        s.base = alias_part(text);
    } else {
        s.base = alias_part(text.substr(0, dot));
        s.ext = std::string(cut(alias_part(text.substr(dot + 1)), 3));
    }
    if (s.base.empty()) s.base.push_back('_');
    return s;
}

std::string alias_for(const stem& s, uint32_t number) {
    std::string digits = std::to_string(number);
    std::string name(cut(s.base, 8 - 1 - digits.size()));
    name += '~';
    name += digits;
    if (!s.ext.empty()) {
        name += '.';
        name += s.ext;
    }
    return name;
}

void store(short_name& out, std::string_view name) {
    std::memcpy(out.text, name.data(), name.size());
    out.text[name.size()] = '\0';
    out.length = static_cast<uint8_t>(name.size());
}

}  // namespace

void assign_short_names(const std::vector<std::string_view>& sorted_host_names,
                        std::vector<short_name>& names) {
    std::size_t count = sorted_host_names.size();
    names.assign(count, short_name{{0}, 0});
    std::vector<std::string> converted(count);
    std::vector<bool> plain(count, false);
    std::unordered_set<std::string> taken;
    taken.reserve(count * 2);

    for (std::size_t i = 0; i < count; ++i) {
        dos_text text = host_name_to_dos(sorted_host_names[i], '_');
        converted[i] = std::move(text.bytes);
        if (!text.exact) continue;
        std::string upper = upcase_name(converted[i]);
        if (is_plain_8_3(upper) && taken.insert(upper).second) {
            store(names[i], upper);
            plain[i] = true;
        }
    }

    std::unordered_map<std::string, uint32_t> next_number;
    for (std::size_t i = 0; i < count; ++i) {
        if (plain[i]) continue;
        stem s = stem_of(converted[i]);
        // Numbered per the six characters an alias shows at most, so that
        // many names of one start do not try every number again.
        uint32_t& number =
            next_number.try_emplace(std::string(cut(s.base, 6)) + '.' + s.ext, 1).first->second;
        for (; number <= last_alias_number; ++number) {
            std::string alias = alias_for(s, number);
            if (taken.insert(alias).second) {
                store(names[i], alias);
                ++number;
                break;
            }
        }
    }
}

}  // namespace host::dos

// Code pages 437 and 932 and the crossing of names between them and UTF-8.
#include "platform/host/dos/naming/code_page.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/host/dos/linux/sjis_conversion.h"
#include "platform/host/utf8.h"

namespace host::dos {

namespace {

// Code page 437, byte by byte. 00h stays NUL; 01h-1Fh and 7Fh are the
// glyphs of the PC's character set.
constexpr char32_t cp437_low[32] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};
// 7Fh falls between the two tables, after the 32 low entries and before the high half, so it has a
// constant of its own.
constexpr char32_t cp437_delete = 0x2302;
// Indexed by the byte less 80h; the order of the entries is the mapping, so none may be moved or
// left out.
constexpr char32_t cp437_high[128] = {
    // 80h
    0x00C7,
    0x00FC,
    0x00E9,
    0x00E2,
    0x00E4,
    0x00E0,
    0x00E5,
    0x00E7,
    0x00EA,
    0x00EB,
    0x00E8,
    0x00EF,
    0x00EE,
    0x00EC,
    0x00C4,
    0x00C5,
    // 90h
    0x00C9,
    0x00E6,
    0x00C6,
    0x00F4,
    0x00F6,
    0x00F2,
    0x00FB,
    0x00F9,
    0x00FF,
    0x00D6,
    0x00DC,
    0x00A2,
    0x00A3,
    0x00A5,
    0x20A7,
    0x0192,
    // A0h
    0x00E1,
    0x00ED,
    0x00F3,
    0x00FA,
    0x00F1,
    0x00D1,
    0x00AA,
    0x00BA,
    0x00BF,
    0x2310,
    0x00AC,
    0x00BD,
    0x00BC,
    0x00A1,
    0x00AB,
    0x00BB,
    // B0h
    0x2591,
    0x2592,
    0x2593,
    0x2502,
    0x2524,
    0x2561,
    0x2562,
    0x2556,
    0x2555,
    0x2563,
    0x2551,
    0x2557,
    0x255D,
    0x255C,
    0x255B,
    0x2510,
    // C0h
    0x2514,
    0x2534,
    0x252C,
    0x251C,
    0x2500,
    0x253C,
    0x255E,
    0x255F,
    0x255A,
    0x2554,
    0x2569,
    0x2566,
    0x2560,
    0x2550,
    0x256C,
    0x2567,
    // D0h
    0x2568,
    0x2564,
    0x2565,
    0x2559,
    0x2558,
    0x2552,
    0x2553,
    0x256B,
    0x256A,
    0x2518,
    0x250C,
    0x2588,
    0x2584,
    0x258C,
    0x2590,
    0x2580,
    // E0h
    0x03B1,
    0x00DF,
    0x0393,
    0x03C0,
    0x03A3,
    0x03C3,
    0x00B5,
    0x03C4,
    0x03A6,
    0x0398,
    0x03A9,
    0x03B4,
    0x221E,
    0x03C6,
    0x03B5,
    0x2229,
    // F0h
    0x2261,
    0x00B1,
    0x2265,
    0x2264,
    0x2320,
    0x2321,
    0x00F7,
    0x2248,
    0x00B0,
    0x2219,
    0x00B7,
    0x221A,
    0x207F,
    0x00B2,
    0x25A0,
    0x00A0,
};

using reverse_table = std::array<std::pair<char32_t, uint8_t>, 255>;

// Every byte but NUL, sorted by its character, for the way back.
const reverse_table& cp437_reverse() {
    // Built at the first call and kept for the run. It goes through cp437_to_unicode, so both
    // directions come from the same tables and cannot drift apart.
    static const reverse_table table = [] {
        reverse_table t{};
        for (int b = 1; b < 256; ++b)
            t[b - 1] = {cp437_to_unicode(static_cast<uint8_t>(b)), static_cast<uint8_t>(b)};
        // Pairs compare by character first, which is the order the binary search in
        // unicode_to_cp437 needs.
        std::sort(t.begin(), t.end());
        return t;
    }();
    return table;
}

// Shared by all the conversions here. It becomes 932 only once the Shift-JIS conversion has
// opened.
int code_page = 437;
// The Shift-JIS bytes of one character, only when they lead back to it.
bool unicode_to_sjis(char32_t c, std::string& bytes) {
    // ASCII needs no conversion call. Control characters are refused, though bytes is filled even
    // then: only the result tells whether it may be used.
    if (c < 0x80) {
        bytes.assign(1, static_cast<char>(c));
        return c >= 0x20 && c != 0x7F;
    }
    std::string utf8;
    append_utf8(c, utf8);
    std::string back;
    if (!utf8_to_sjis(utf8, bytes) || bytes.empty() || bytes.size() > 2) return false;
    // A character beyond ASCII that came out as one ASCII byte would read as another character in
    // a DOS name.
    if (bytes.size() == 1 && static_cast<uint8_t>(bytes[0]) < 0x80) return false;
    // A conversion may settle for a near match; only the way back shows that the bytes stand for
    // this very character.
    return sjis_to_utf8(bytes, back) && back == utf8;
}

}  // namespace

bool select_code_page(int page, std::string& error) {
    if (page == 437) {
        code_page = 437;
        return true;
    }
    if (page != 932) {
        error = "code page " + std::to_string(page) + " is not supported (437 or 932)";
        return false;
    }
    // Opened before code_page changes, so a failure leaves the former page in force.
    if (!open_sjis_conversion()) {
        error = "code page 932 needs the host's CP932 conversion (iconv)";
        return false;
    }
    code_page = 932;
    return true;
}

int active_code_page() {
    return code_page;
}
bool double_byte_machine() {
    return code_page == 932;
}

// The page must be asked too: 82h leads a pair on 932 but is a whole letter on 437.
bool is_lead_byte(uint8_t byte) {
    return code_page == 932 && in_lead_byte_range(byte);
}

// i must lie within text. The second byte is not checked, only that there is one.
std::size_t char_length(std::string_view text, std::size_t i) {
    if (is_lead_byte(static_cast<uint8_t>(text[i])) && i + 1 < text.size()) return 2;
    return 1;
}

char32_t cp437_to_unicode(uint8_t byte) {
    if (byte < 0x20) return cp437_low[byte];
    if (byte == 0x7F) return cp437_delete;
    if (byte < 0x80) return byte;
    // For example, 9Bh takes entry 1Bh, the character 00A2h.
    return cp437_high[byte - 0x80];
}

bool unicode_to_cp437(char32_t character, uint8_t& byte) {
    if (character < 0x20 || character == 0x7F) return false;
    if (character < 0x80) {
        byte = static_cast<uint8_t>(character);
        return true;
    }
    const reverse_table& table = cp437_reverse();
    // Byte 0 is in no entry, so this pair sorts just before the one with the same character, and
    // the search lands on that entry: 00E9h finds byte 82h.
    auto it = std::lower_bound(table.begin(), table.end(), std::pair<char32_t, uint8_t>{character, 0});
    if (it == table.end() || it->first != character) return false;
    byte = it->second;
    return true;
}

dos_text host_name_to_dos(std::string_view host_name, char substitute) {
    dos_text result{{}, true};
    // A character beyond ASCII takes at least two bytes in UTF-8 and at most two here, so the name
    // does not outgrow its host form.
    result.bytes.reserve(host_name.size());
    std::string sjis;
    for (std::size_t i = 0; i < host_name.size();) {
        std::size_t length;
        char32_t c = decode_utf8(host_name, i, length);
        // Stepped over before the character is judged, so one that cannot be converted is passed
        // as well.
        i += length;
        bool ok = false;
        if (c != invalid_utf8) {
            if (code_page == 932) {
                ok = unicode_to_sjis(c, sjis);
                if (ok) result.bytes += sjis;
            } else {
                uint8_t byte;
                ok = unicode_to_cp437(c, byte);
                if (ok) result.bytes += static_cast<char>(byte);
            }
        }
        // One substitute for each failed character, whatever its length in UTF-8. The caller
        // learns from exact that the result no longer names the host file faithfully;
        // plain_name_of then refuses it.
        if (!ok) {
            result.bytes += substitute;
            result.exact = false;
        }
    }
    return result;
}

bool dos_name_to_host(std::string_view dos_bytes, std::string& host_name) {
    // On a false return this holds the characters converted before the failure, so it must not be
    // used then.
    host_name.clear();
    for (std::size_t i = 0; i < dos_bytes.size();) {
        uint8_t first = static_cast<uint8_t>(dos_bytes[i]);
        if (first < 0x80) {
            if (first < 0x20 || first == 0x7F) return false;
            host_name += static_cast<char>(first);
            ++i;
            continue;
        }
        // On 437 each byte from 80h up has a character, so this branch cannot fail.
        if (code_page != 932) {
            append_utf8(cp437_to_unicode(first), host_name);
            ++i;
            continue;
        }
        std::size_t length = is_lead_byte(first) ? 2 : 1;
        // A lead byte with nothing after it is refused here, while char_length counts it as a
        // character of one byte.
        if (i + length > dos_bytes.size()) return false;
        std::string_view character = dos_bytes.substr(i, length);
        std::string utf8;
        std::string back;
        if (!sjis_to_utf8(character, utf8)) return false;
        // Code page 932 has some characters under more than one code. Only the code that the way
        // back yields is taken, so two different DOS spellings cannot reach the same host name.
        if (!utf8_to_sjis(utf8, back) || back != character) return false;
        host_name += utf8;
        i += length;
    }
    return true;
}

}  // namespace host::dos

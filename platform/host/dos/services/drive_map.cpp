// The drive map of TORV_DRIVES.
#include "platform/host/dos/services/drive_map.h"

#include <cstdio>

#include "platform/host/dos/linux/host_calls.h"
#include "platform/host/dos/naming/code_page.h"
#include "platform/host/dos/naming/dos_name.h"

namespace host::dos {

// Holds the live drive table, and parses text such as "C=/;D=/data,readonly" into a table of the
// same shape. parse_drive_map cuts the text at semicolons, parse_item reads the letter, directory
// and flags of one piece, and parse_flag and label_from handle what follows each comma. A failure
// comes back as false with a reason in why, to which parse_drive_map adds the offending item.
// Parsing writes to the map passed in; dos_start moves it into drives only after the whole text is
// accepted.
drive_state drives[letters];
// One past the highest mapped letter, not the number of mapped drives: C: and E: alone give 5.
int drive_count = 0;
int default_drive = 0;

namespace {

constexpr std::size_t max_label = 11;

// "/a//b/" becomes "/a/b"; the host root stays "/".
std::string normal_root(std::string_view path) {
    std::string out;
    for (char c : path) {
        if (c == '/' && !out.empty() && out.back() == '/') continue;
        out += c;
    }
    if (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

bool label_from(std::string_view text, std::string& label, std::string& why) {
    dos_text converted = host_name_to_dos(text, '_');
    if (!converted.exact) {
        why = "has characters the code page cannot show";
        return false;
    }
    label = upcase_name(converted.bytes);
    // Measured after conversion, so the limit counts code page bytes: a double-byte character
    // takes two of the 11.
    if (label.empty() || label.size() > max_label) {
        why = "must have 1 to 11 characters";
        return false;
    }
    // Steps by whole characters, so the second byte of a double-byte character is never tested as
    // a character of its own. Spaces are let through as well.
    for (std::size_t i = 0; i < label.size(); i += char_length(label, i)) {
        uint8_t byte = static_cast<uint8_t>(label[i]);
        if (char_length(label, i) != 1 || byte == ' ') continue;
        if (!double_byte_machine() && in_lead_byte_range(byte)) {
            char code[4];
            std::snprintf(code, sizeof code, "%02X", byte);
            why = std::string("has a character whose code page byte (") + code +
                  "h) DOS would take for the first half of a double-byte character";
            return false;
        }
        if (!is_name_char(byte)) {
            why = "has a character DOS does not allow";
            return false;
        }
    }
    return true;
}

// A flag's word in either case: ASCII letters only.
bool same_word(std::string_view text, std::string_view word) {
    if (text.size() != word.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only text is lowered, so word must already be in lower case.
        char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
        if (c != word[i]) return false;
    }
    return true;
}

bool parse_flag(std::string_view flag, drive_state& drive, std::string& why) {
    // substr(0, 6) is valid for a shorter flag too, and substr(6) is reached only when six
    // characters matched.
    if (same_word(flag.substr(0, 6), "label=")) return label_from(flag.substr(6), drive.label, why);
    struct named_flag {
        const char* name;
        bool drive_state::*field;
    };
    // Each row ties a word to the drive_state member it sets, so a new switch needs only a row
    // here. Flags can be turned on but not off, and an empty flag, as after a trailing comma,
    // matches no row and is refused.
    static const named_flag flags[] = {
        {"removable", &drive_state::removable}, {"remote", &drive_state::remote},
        {"readonly", &drive_state::readonly},   {"upper", &drive_state::upper},
        {"outside", &drive_state::outside},     {"short", &drive_state::short_names}};
    for (const named_flag& f : flags) {
        if (same_word(flag, f.name)) {
            drive.*f.field = true;
            return true;
        }
    }
    why = "unknown flag \"" + std::string(flag) + "\"";
    return false;
}

bool parse_item(std::string_view item, drive_state (&map)[letters], std::string& why) {
    std::size_t comma = item.find(',');
    // The first comma ends the directory and a semicolon ends the item, so a host path containing
    // either cannot be written in the map.
    std::string_view head = trim_blanks(item.substr(0, comma));
    if (head.size() < 3 || head[1] != '=') {
        why = "expected a drive letter, \"=\" and a host directory";
        return false;
    }
    char letter = head[0];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'Z') {
        why = "the drive letter must be A to Z";
        return false;
    }
    drive_state& drive = map[letter - 'A'];
    if (drive.mapped) {
        why = std::string("drive ") + letter + ": is mapped twice";
        return false;
    }
    std::string_view path = trim_blanks(head.substr(2));
    if (path.empty() || path[0] != '/') {
        why = "the host directory must be an absolute path";
        return false;
    }
    // The entry counts as mapped from here on, even if a later check fails, so the map is not to
    // be used after a false return.
    drive = drive_state{};
    drive.mapped = true;
    drive.root = normal_root(path);
    // Each round drops the text up to and including the comma; the last flag finds no further
    // comma and ends the loop.
    while (comma != std::string_view::npos) {
        item.remove_prefix(comma + 1);
        comma = item.find(',');
        std::string_view flag = trim_blanks(item.substr(0, comma));
        if (!parse_flag(flag, drive, why)) return false;
    }
    struct stat st;
    // Must follow the flags, since removable decides the outcome: a path that stat cannot find is
    // accepted only for a removable drive, while one that exists must be a directory in either
    // case.
    if (sys.stat(drive.root.c_str(), &st) == 0 ? !S_ISDIR(st.st_mode) : !drive.removable) {
        why = drive.root + " is not a directory";
        return false;
    }
    return true;
}

}  // namespace

std::string_view trim_blanks(std::string_view text) {
    std::size_t start = text.find_first_not_of(" \t");
    // Text of blanks alone ends here; substr would throw on a start of npos.
    if (start == std::string_view::npos) return {};
    std::size_t end = text.find_last_not_of(" \t");
    return text.substr(start, end - start + 1);
}

bool parse_drive_map(std::string_view text, drive_state (&map)[letters], std::string& error) {
    // Entries left from an earlier parse would be refused as mapped twice.
    for (drive_state& drive : map)
        drive = drive_state{};
    bool any = false;
    while (!text.empty()) {
        std::size_t semicolon = text.find(';');
        std::string_view item = trim_blanks(text.substr(0, semicolon));
        text = semicolon == std::string_view::npos ? std::string_view{} : text.substr(semicolon + 1);
        // Empty items are skipped, so "C=/;" is accepted, while ";;" reaches the end with no drive
        // and fails.
        if (item.empty()) continue;
        std::string why;
        if (!parse_item(item, map, why)) {
            error = "TORV_DRIVES: \"" + std::string(item) + "\": " + why;
            return false;
        }
        any = true;
    }
    if (!any) {
        error = "TORV_DRIVES maps no drive";
        return false;
    }
    return true;
}

// The root must not be empty, as back() is called on it. "/" with a and b gives "/a/b", "/data"
// gives "/data/a/b", and no components give the root itself.
std::string host_path_of(const drive_state& drive, const std::vector<std::string>& components) {
    std::string path = drive.root;
    for (const std::string& name : components) {
        if (path.back() != '/') path += '/';
        path += name;
    }
    return path;
}

}  // namespace host::dos

// Long names through the drive's resolution: every directory on the way is
// reached by its 8.3 path, so the drive's boundary holds for long names as
// it holds for DOS names.
#include "platform/host/dos/naming/long_names.h"

#include <cstring>

#include "platform/host/dos/linux/errno_to_dos.h"
#include "platform/host/dos/naming/code_page.h"
#include "platform/host/dos/naming/dos_name.h"
#include "platform/host/dos/naming/dos_path_text.h"

namespace host::dos {

namespace {

std::string root_text(int drive) {
    return std::string{static_cast<char>('A' + drive), ':', '\\'};
}

// After the root's backslash; a last byte 5Ch may be a double-byte
// character's second byte, so the text's length tells, not its end.
void append_component(std::string& path, std::string_view name) {
    if (path.size() > 3) path += '\\';
    path.append(name);
}

// One component into parts: "." stays, ".." goes up (never above the
// root), empty ones only at the end.
bool take_component(std::string& part, bool at_end, std::vector<std::string>& parts) {
    std::string name = std::move(part);
    part.clear();
    if (name.empty()) return at_end;
    if (name == ".") return true;
    if (name == "..") {
        if (!parts.empty()) parts.pop_back();
        return true;
    }
    if (name.find_first_not_of('.') == std::string::npos) return false;
    parts.push_back(std::move(name));
    return true;
}

// The components of a path below its drive's root, a relative one taken
// from the drive's current directory; double-byte characters stay whole.
bool components_of(std::string_view text, int drive, std::vector<std::string>& parts) {
    if (text.size() >= 2 && text[1] == ':') text.remove_prefix(2);
    parts.clear();
    bool absolute = !text.empty() && is_separator(text[0]);
    if (absolute) {
        text.remove_prefix(1);
    } else if (!components_of(root_text(drive) + current_directory_text(drive), drive, parts)) {
        return false;
    }
    std::string part;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = char_length(text, i);
        if (length == 1 && is_separator(text[i])) {
            if (!take_component(part, false, parts)) return false;
        } else {
            part.append(text.substr(i, length));
        }
        i += length;
    }
    return take_component(part, true, parts);
}

// The listing of the directory that an 8.3 path names.
outcome listing_at(const std::string& dos_dir, directory_listing*& listing) {
    dos_location at;
    outcome o = resolve_dos_path(dos_dir.c_str(), final_name::existing, at);
    if (o.error == dos_error::file_not_found) o.error = dos_error::path_not_found;
    if (o.error || o.critical >= 0) return o;
    if (!at.name.empty() && !at.exists) return failure(dos_error::path_not_found);
    int error = 0;
    listing = read_listing(at.name.empty() ? at.directory_path() : at.path(), error);
    if (listing) return success();
    return from_errno(error, static_cast<uint8_t>(at.drive), false, dos_error::path_not_found);
}

// A host name as the code page shows it, upper-cased; empty when it has
// no exact form.
std::string upper_form(std::string_view host_name) {
    dos_text shown = host_name_to_dos(host_name, '?');
    return shown.exact ? upcase_name(shown.bytes) : std::string();
}

// The present entry whose host name is upper (the code page's upper case)
// in any case: -1 for none, -2 for more than one.
long host_name_match(const directory_listing& listing, const std::string& upper) {
    long found = -1;
    for (std::size_t i = 0; i < listing.entries.size(); ++i) {
        const listing_entry& e = listing.entries[i];
        if (!e.present || !directory_listing::has_dos_name(e)) continue;
        if (upper_form(listing.host_name(e)) != upper) continue;
        if (found >= 0) return -2;
        found = static_cast<long>(i);
    }
    return found;
}

// The DOS name of one typed component: the DOS name it is, else the one
// host name it spells.
outcome dos_name_in(const directory_listing& listing, const std::string& part, bool last, std::string& dos) {
    uint16_t missing = last ? dos_error::file_not_found : dos_error::path_not_found;
    if (canonical_name(part, dos) && listing.find_dos(dos) >= 0) return success();
    long entry = host_name_match(listing, upcase_name(part));
    if (entry < 0) return failure(missing);
    dos = listing.dos_name(listing.entries[entry]).view();
    return success();
}

// A long name that any path can carry: no control character, none of the
// characters a long name may not hold, and on a single-byte machine no
// byte that the program's routines would take for a lead byte.
bool can_stand_in_path(std::string_view name, bool lead_bytes_allowed) {
    if (name.empty() || name.size() > max_long_name_text) return false;
    for (std::size_t i = 0; i < name.size();) {
        std::size_t length = char_length(name, i);
        auto byte = static_cast<uint8_t>(name[i]);
        if (length == 1) {
            if (byte < 0x20 || byte == 0x7F || std::strchr("\\/:*?\"<>|", byte) != nullptr) return false;
            if (!lead_bytes_allowed && in_lead_byte_range(byte)) return false;
        }
        i += length;
    }
    return true;
}

std::string shown_name(std::string_view host_name, std::string_view dos_name, bool& kept_alias) {
    dos_text shown = host_name_to_dos(host_name, '?');
    if (shown.exact && can_stand_in_path(shown.bytes, double_byte_machine())) return shown.bytes;
    kept_alias = true;
    return std::string(dos_name);
}

// The directory part of a path (its drive included) and its last
// component.
void split_last(std::string_view path, std::string& directory, std::string& last) {
    std::size_t start = path.size() >= 2 && path[1] == ':' ? 2 : 0;
    std::size_t cut = std::string_view::npos;
    for (std::size_t i = start; i < path.size(); i += char_length(path, i))
        if (is_separator(path[i])) cut = i;
    std::size_t name_start = cut == std::string_view::npos ? start : cut + 1;
    std::size_t directory_end = cut == std::string_view::npos ? start : (cut == start ? cut + 1 : cut);
    directory.assign(path.substr(0, directory_end));
    last.assign(path.substr(name_start));
}

}  // namespace

outcome short_path_of(const char* path, std::string& short_path) {
    if (strnlen(path, max_long_path_text + 1) > max_long_path_text) return failure(dos_error::path_not_found);
    int drive = 0;
    outcome o = drive_of(path, drive);
    if (o.error) return o;
    o = check_drive_ready(drive);
    if (o.error || o.critical >= 0) return o;
    std::vector<std::string> parts;
    if (!components_of(path, drive, parts)) return failure(dos_error::path_not_found);
    std::string text = root_text(drive);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        directory_listing* listing = nullptr;
        o = listing_at(text, listing);
        if (o.error || o.critical >= 0) return o;
        std::string dos;
        o = dos_name_in(*listing, parts[i], i + 1 == parts.size(), dos);
        if (o.error) return o;
        append_component(text, dos);
    }
    // The 8.3 path must be one that DOS itself takes.
    dos_location at;
    o = resolve_dos_path(text.c_str(), final_name::existing, at);
    if (o.error || o.critical >= 0) return o;
    if (!at.name.empty() && !at.exists) return failure(dos_error::file_not_found);
    short_path = std::move(text);
    return success();
}

outcome long_path_of(const char* path, std::string& long_path, bool& kept_alias) {
    kept_alias = false;
    std::string short_path;
    outcome o = short_path_of(path, short_path);
    if (o.error || o.critical >= 0) return o;
    int drive = short_path[0] - 'A';
    std::vector<std::string> parts;
    if (!components_of(short_path, drive, parts)) return failure(dos_error::path_not_found);
    std::string dos_text = root_text(drive);
    std::string long_text = dos_text;
    for (const std::string& part : parts) {
        directory_listing* listing = nullptr;
        o = listing_at(dos_text, listing);
        if (o.error || o.critical >= 0) return o;
        long entry = listing->find_dos(part);
        if (entry < 0) return failure(dos_error::path_not_found);
        append_component(long_text,
                         shown_name(listing->host_name(listing->entries[entry]), part, kept_alias));
        append_component(dos_text, part);
    }
    if (long_text.size() > max_long_path_text) return failure(dos_error::path_not_found);
    long_path = std::move(long_text);
    return success();
}

outcome locate_new_long_name(const char* path, dos_location& at, std::string& short_path, bool& plain) {
    if (strnlen(path, max_long_path_text + 1) > max_long_path_text) return failure(dos_error::path_not_found);
    std::string directory;
    std::string name;
    split_last(path, directory, name);
    // As DOS makes long names: blanks and dots at the end are dropped.
    while (!name.empty() && (name.back() == ' ' || name.back() == '.'))
        name.pop_back();
    if (name.empty() || !can_stand_in_path(name, true)) return failure(dos_error::path_not_found);
    std::string directory_short;
    outcome o = short_path_of(directory.c_str(), directory_short);
    if (o.error == dos_error::file_not_found) o.error = dos_error::path_not_found;
    if (o.error || o.critical >= 0) return o;
    std::string dos;
    plain = canonical_name(name, dos);
    short_path = directory_short;
    if (plain) {
        append_component(short_path, name);
        return success();
    }
    std::string host_name;
    if (!dos_name_to_host(name, host_name)) return failure(dos_error::path_not_found);
    o = resolve_dos_path(directory_short.c_str(), final_name::existing, at);
    if (o.error || o.critical >= 0) return o;
    if (!at.name.empty()) {
        at.host.push_back(at.host_name);
        at.dos.push_back(at.name);
    }
    int error = 0;
    at.listing = read_listing(at.directory_path(), error);
    if (at.listing == nullptr)
        return from_errno(error, static_cast<uint8_t>(at.drive), false, dos_error::path_not_found);
    // A name the directory holds in another case is that name for DOS.
    if (host_name_match(*at.listing, upcase_name(name)) != -1) return failure(dos_error::access_denied);
    at.name = name;
    at.host_name = std::move(host_name);
    at.exists = false;
    at.carried = false;
    at.blocked = false;
    at.link = false;
    return success();
}

bool new_long_name_fits(const dos_location& at) {
    long entry = at.listing ? at.listing->find_host(at.host_name) : -1;
    if (entry < 0 || !directory_listing::has_dos_name(at.listing->entries[entry])) return false;
    std::string dos_path = at.dos_directory();
    if (!dos_path.empty()) dos_path += '\\';
    dos_path.append(at.listing->dos_name(at.listing->entries[entry]).view());
    return dos_path.size() <= max_directory_text;
}

}  // namespace host::dos

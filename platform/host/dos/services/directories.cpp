// Drives and directories: default drive (0Eh, 19h), make, remove and change
// directory (39h, 3Ah, 3Bh) and the current directory (47h). DOS keeps one
// current directory per drive; the host process's own working directory
// follows the default drive's, so that programs started from here begin
// there.
#include <cstring>

#include "platform/dos.h"
#include "platform/host/dos/linux/errno_to_dos.h"
#include "platform/host/dos/linux/host_calls.h"
#include "platform/host/dos/naming/long_names.h"
#include "platform/host/dos/naming/new_entry_names.h"
#include "platform/host/dos/naming/path_resolution.h"
#include "platform/host/dos/services/console.h"
#include "platform/host/dos/services/critical_error.h"
#include "platform/host/dos/services/drive_map.h"
#include "platform/host/dos/services/file_attributes.h"
#include "platform/host/dos/services/find_search.h"
#include "platform/host/dos/services/kept_free_space.h"
#include "platform/host/dos/services/long_name_support.h"

namespace host::dos {

// DOS reports at least five logical drives (LASTDRIVE=E).
constexpr uint8_t minimum_last_drive = 5;
constexpr uint16_t current_dir_ok = 0x0100;

void follow_with_host_directory() {
    const drive_state& drive = drives[default_drive];
    if (!drive.mapped) return;
    if (sys.chdir(host_path_of(drive, drive.cwd_host).c_str()) != 0) {
        // The directory has gone; the process stays where it was.
    }
}

namespace {

bool is_directory(const std::string& path) {
    struct stat st;
    return sys.stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

outcome write_protected(int drive) {
    return device_error(static_cast<uint8_t>(drive), critical_code::write_protected, true);
}

// A directory service names a missing directory "path not found".
outcome as_directory_error(outcome o) {
    if (o.error == dos_error::file_not_found) o.error = dos_error::path_not_found;
    return o;
}

// A current directory removed on the host (by another program) leaves the
// drive in the deepest directory of that path still there, the root at
// worst, so that the drive can be entered again.
void climb_to_existing_directory(int unit) {
    drive_state& d = drives[unit];
    if (d.cwd_host.empty() || is_directory(host_path_of(d, d.cwd_host))) return;
    while (!d.cwd_host.empty() && !is_directory(host_path_of(d, d.cwd_host))) {
        d.cwd_host.pop_back();
        d.cwd_dos.pop_back();
    }
    if (unit == default_drive) follow_with_host_directory();
}

bool is_some_current_directory(const std::string& host_path) {
    for (const drive_state& drive : drives)
        if (drive.mapped && host_path_of(drive, drive.cwd_host) == host_path) return true;
    return false;
}

// A tree copy makes the namesake of the directory its last search
// returned: that directory's host path, or "" when the name is another.
std::string source_of_copy(const dos_location& at, std::string_view& host_name) {
    const directory_listing* listing;
    std::string_view dos_name;
    if (!last_found_directory(listing, host_name, dos_name) || dos_name != at.name) return {};
    std::string path = listing->host_dir;
    if (path.back() != '/') path += '/';
    return path.append(host_name);
}

outcome make_dir(const char* path) {
    dos_location at;
    outcome o = resolve_dos_path(path, final_name::to_create, at);
    if (o.error || o.critical >= 0) return o;
    if (at.name.empty() || at.exists || at.blocked) return failure(dos_error::access_denied);
    if (at.dos_path().size() > max_directory_text) return failure(dos_error::path_not_found);
    if (drives[at.drive].readonly) return write_protected(at.drive);
    // The copy of a directory keeps its host name and permission bits.
    std::string_view source_host;
    std::string source = source_of_copy(at, source_host);
    bool carried = !source.empty() && carry_host_name(at, source_host);
    if (!carried && !new_host_name(at)) return failure(dos_error::path_not_found);
    if (sys.mkdir(at.path().c_str(), 0777) != 0)
        return from_errno(last_error(), static_cast<uint8_t>(at.drive), true, dos_error::path_not_found);
    note_added(at);
    forget_free_space();
    struct stat st;
    if (!source.empty() && sys.stat(source.c_str(), &st) == 0)
        take_directory_permissions(at.path(), st.st_mode);
    return success();
}

// A directory made under the long name typed: an 8.3 name is made as 39h
// makes it.
outcome make_long_dir(const char* path) {
    dos_location at;
    std::string short_path;
    bool plain = false;
    outcome o = locate_new_long_name(path, at, short_path, plain);
    if (o.error || o.critical >= 0) return o;
    if (plain) return make_dir(short_path.c_str());
    if (drives[at.drive].readonly) return write_protected(at.drive);
    if (sys.mkdir(at.path().c_str(), 0777) != 0)
        return from_errno(last_error(), static_cast<uint8_t>(at.drive), true, dos_error::path_not_found);
    note_added(at);
    forget_free_space();
    if (new_long_name_fits(at)) return success();
    // Deeper than DOS can name: not made after all.
    (void)sys.rmdir(at.path().c_str());
    note_removed(at);
    return failure(dos_error::path_not_found);
}

outcome remove_dir(const char* path) {
    dos_location at;
    outcome o = as_directory_error(resolve_dos_path(path, final_name::existing, at));
    if (o.error || o.critical >= 0) return o;
    if (at.name.empty()) return failure(dos_error::access_denied);
    if (!at.exists || !is_directory(at.path())) return failure(dos_error::path_not_found);
    if (is_some_current_directory(at.path())) return failure(dos_error::current_directory);
    if (drives[at.drive].readonly) return write_protected(at.drive);
    if (sys.rmdir(at.path().c_str()) != 0)
        return from_errno(last_error(), static_cast<uint8_t>(at.drive), true, dos_error::path_not_found);
    note_removed(at);
    forget_free_space();
    return success();
}

outcome change_dir(const char* path) {
    dos_location at;
    outcome o = as_directory_error(resolve_dos_path(path, final_name::existing, at));
    if (o.error || o.critical >= 0) return o;
    drive_state& drive = drives[at.drive];
    if (at.name.empty()) {
        drive.cwd_host.clear();
        drive.cwd_dos.clear();
    } else {
        if (!at.exists || !is_directory(at.path())) return failure(dos_error::path_not_found);
        if (at.dos_path().size() > max_directory_text) return failure(dos_error::path_not_found);
        at.host.push_back(at.host_name);
        at.dos.push_back(at.name);
        drive.cwd_host = std::move(at.host);
        drive.cwd_dos = std::move(at.dos);
    }
    if (at.drive == default_drive) follow_with_host_directory();
    return success();
}

}  // namespace

}  // namespace host::dos

using namespace host::dos;

uint8_t dos_select_disk(uint8_t drive) {
    note_disk_activity();
    if (drive_exists(drive)) {
        if (drive != default_drive) climb_to_existing_directory(drive);
        default_drive = drive;
        follow_with_host_directory();
    }
    return static_cast<uint8_t>(drive_count > minimum_last_drive ? drive_count : minimum_last_drive);
}

uint8_t dos_get_default_drive() {
    return static_cast<uint8_t>(default_drive);
}

dos_result dos_make_dir(const char* path) {
    note_disk_activity();
    return to_result(guarded([&] { return make_dir(path); }));
}

dos_result dos_long_make_dir(const char* path) {
    note_disk_activity();
    if (!long_names_serve(path)) return {dos_error::no_long_names, true};
    return to_result(guarded([&] { return make_long_dir(path); }));
}

dos_result dos_remove_dir(const char* path) {
    note_disk_activity();
    return to_result(guarded([&] { return remove_dir(path); }));
}

dos_result dos_change_dir(const char* path) {
    note_disk_activity();
    return to_result(guarded([&] { return change_dir(path); }));
}

dos_result dos_get_current_dir(uint8_t drive, char* buffer) {
    note_disk_activity();
    int unit = drive == 0 ? default_drive : drive - 1;
    if (!drive_exists(unit)) return {dos_error::invalid_drive, true};
    outcome o = guarded([&] { return check_drive_ready(unit); });
    if (o.error) return to_result(o);
    // The default drive's own directory gone is reported: the program
    // stands in it. Another drive's is only the place it was left in.
    const drive_state& d = drives[unit];
    if (unit != default_drive) climb_to_existing_directory(unit);
    if (!d.cwd_host.empty() && !is_directory(host_path_of(d, d.cwd_host)))
        return {dos_error::path_not_found, true};
    std::string text = current_directory_text(unit);
    std::size_t length = text.size() < max_directory_text ? text.size() : max_directory_text;
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return {current_dir_ok, false};
}

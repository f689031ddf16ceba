// Files by name: delete (41h), rename (56h), attributes (4300h, 4301h).
#include "platform/dos.h"
#include "platform/host/dos/linux/errno_to_dos.h"
#include "platform/host/dos/linux/host_calls.h"
#include "platform/host/dos/linux/rename_no_replace.h"
#include "platform/host/dos/naming/long_names.h"
#include "platform/host/dos/naming/new_entry_names.h"
#include "platform/host/dos/naming/path_resolution.h"
#include "platform/host/dos/services/console.h"
#include "platform/host/dos/services/critical_error.h"
#include "platform/host/dos/services/drive_map.h"
#include "platform/host/dos/services/entry_descriptions.h"
#include "platform/host/dos/services/file_attributes.h"
#include "platform/host/dos/services/file_handles.h"
#include "platform/host/dos/services/kept_free_space.h"
#include "platform/host/dos/services/long_name_support.h"

namespace host::dos {

namespace {

// The directory and volume label bits are left out, so set_attributes refuses a request that
// carries either of them.
constexpr uint8_t settable_attributes =
    dos_attr::read_only | dos_attr::hidden | dos_attr::system | dos_attr::archive;

outcome write_protected(int drive) {
    return device_error(static_cast<uint8_t>(drive), critical_code::write_protected, true);
}

// An existing entry by name, with its attributes.
outcome find_entry(const char* path, dos_location& at, file_info& info) {
    // An outcome fails in two ways, by error or by a critical code of 0 or more. Both must be
    // ruled out before at is used.
    outcome o = resolve_dos_path(path, final_name::existing, at);
    if (o.error || o.critical >= 0) return o;
    if (at.name.empty() || !at.exists) return failure(dos_error::file_not_found);
    int error;
    // error is filled in only when the description fails, so nothing may read it after success.
    if (!describe_location(at, info, error))
        return from_errno(error, static_cast<uint8_t>(at.drive), false, dos_error::file_not_found);
    return success();
}

outcome delete_file(const char* path) {
    dos_location at;
    file_info info;
    outcome o = find_entry(path, at, info);
    if (o.error || o.critical >= 0) return o;
    // Tested before the drive's protection: a read-only file on a write-protected drive gives
    // access denied and raises no critical error.
    if (info.is_directory || (info.attr & dos_attr::read_only)) return failure(dos_error::access_denied);
    if (drives[at.drive].readonly) return write_protected(at.drive);
    if (sys.unlink(at.path().c_str()) != 0)
        return from_errno(last_error(), static_cast<uint8_t>(at.drive), true, dos_error::file_not_found);
    // Noted only once the host file is gone, so a failed unlink leaves the listing as it was.
    note_removed(at);
    forget_free_space();
    return success();
}

// The entry of source to the place of target; name_target: the target's
// host name is still to be chosen as DOS names are.
outcome move_entry(dos_location& source, const file_info& info, dos_location& target, bool name_target) {
    // A directory gets a new name, but stays where it is.
    if (info.is_directory && target.directory_path() != source.directory_path())
        return failure(dos_error::access_denied);
    // Asking the source's drive is enough, because both rename paths have been through
    // on_one_drive first.
    if (drives[source.drive].readonly) return write_protected(source.drive);
    // This has to come before target.path() is used below, since it settles the host name that
    // path ends in.
    if (name_target && !new_host_name(target)) return failure(dos_error::path_not_found);
    // The error number comes back as the result, 0 for success, and is not fetched with last_error
    // as after unlink.
    int error = rename_no_replace(source.path(), target.path());
    if (error != 0)
        return from_errno(error, static_cast<uint8_t>(source.drive), true, dos_error::path_not_found);
    note_removed(source);
    note_added(target);
    return success();
}

// A rename never crosses drives.
outcome on_one_drive(const char* from, const char* to) {
    int from_drive;
    int to_drive;
    outcome o = drive_of(from, from_drive);
    if (o.error) return o;
    o = drive_of(to, to_drive);
    if (o.error) return o;
    // From C: to D: the numbers are 2 and 3, which gives not_same_device before either file is
    // looked for.
    return from_drive == to_drive ? success() : failure(dos_error::not_same_device);
}

// The order of the checks decides which error the program sees: different drives, then a missing
// source, then an unusable target.
outcome rename_entry(const char* from, const char* to) {
    outcome o = on_one_drive(from, to);
    if (o.error) return o;

    dos_location source;
    file_info info;
    o = find_entry(from, source, info);
    if (o.error || o.critical >= 0) return o;
    dos_location target;
    o = resolve_dos_path(to, final_name::to_create, target);
    if (o.error || o.critical >= 0) return o;
    // A name already taken is refused here, never overwritten.
    if (target.name.empty() || target.exists || target.blocked) return failure(dos_error::access_denied);
    return move_entry(source, info, target, true);
}

// 7156h: the new name may be long, and is then made as typed; an 8.3 one
// is what 56h makes of it.
outcome rename_long(const char* from, const char* to) {
    outcome o = on_one_drive(from, to);
    if (o.error) return o;
    std::string short_from;
    o = short_path_of(from, short_from);
    if (o.error || o.critical >= 0) return o;
    dos_location target;
    std::string short_to;
    bool plain = false;
    o = locate_new_long_name(to, target, short_to, plain);
    if (o.error || o.critical >= 0) return o;
    // Both names are now short paths, so rename_entry resolves them afresh and chooses the host
    // name itself.
    if (plain) return rename_entry(short_from.c_str(), short_to.c_str());
    dos_location source;
    file_info info;
    o = find_entry(short_from.c_str(), source, info);
    if (o.error || o.critical >= 0) return o;
    // false keeps the host name that locate_new_long_name put in target.
    o = move_entry(source, info, target, false);
    // Failures, files and directories whose new name fits all end here. Only a directory already
    // moved to a name that does not fit goes on.
    if (o.error || o.critical >= 0 || !info.is_directory || new_long_name_fits(target)) return o;
    // A directory whose new name DOS could not reach: its old name back.
    if (rename_no_replace(target.path(), source.path()) == 0) {
        // move_entry has already noted the new name, so the notes are reversed only if the move
        // back worked. Otherwise they still match the disk.
        note_removed(target);
        note_added(source);
    }
    return failure(dos_error::path_not_found);
}

outcome get_attributes(const char* path) {
    dos_location at;
    file_info info;
    outcome o = find_entry(path, at, info);
    if (o.error || o.critical >= 0) return o;
    return success(info.attr);
}

outcome set_attributes(const char* path, uint16_t attr) {
    // Tested before the path is resolved, so a bad bit gives access denied even for a missing
    // file. Bits above the low byte fail too: 0x0100 is refused, not cut to 0.
    if (attr & ~settable_attributes) return failure(dos_error::access_denied);
    dos_location at;
    file_info info;
    outcome o = find_entry(path, at, info);
    if (o.error || o.critical >= 0) return o;
    if (drives[at.drive].readonly) return write_protected(at.drive);
    // Unlike delete_file, this does not turn away a read-only file, or its read-only bit could not
    // be cleared here.
    int error = set_file_attributes(at.path(), at.host_name, info, static_cast<uint8_t>(attr));
    if (error != 0) return from_errno(error, static_cast<uint8_t>(at.drive), true, dos_error::file_not_found);
    return success();
}

}  // namespace

}  // namespace host::dos

using namespace host::dos;

// The lambda is one whole try starting from the path, so nothing found in an earlier try is
// carried into another.
dos_result dos_delete(const char* path) {
    note_disk_activity();
    return to_result(guarded([&] { return delete_file(path); }));
}

dos_result dos_rename(const char* from, const char* to) {
    note_disk_activity();
    return to_result(guarded([&] { return rename_entry(from, to); }));
}

dos_result dos_long_rename(const char* from, const char* to) {
    note_disk_activity();
    // Only the source is asked about, as rename_long then insists that the target is on the same
    // drive.
    if (!long_names_serve(from)) return {dos_error::no_long_names, true};
    return to_result(guarded([&] { return rename_long(from, to); }));
}

dos_result dos_get_attributes(const char* path) {
    note_disk_activity();
    return to_result(guarded([&] { return get_attributes(path); }));
}

// attr is passed on with all 16 bits, so that set_attributes can refuse the high ones.
dos_result dos_set_attributes(const char* path, uint16_t attr) {
    note_disk_activity();
    return to_result(guarded([&] { return set_attributes(path, attr); }));
}

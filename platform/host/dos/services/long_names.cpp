// The long-name form services (7160h, CL = 01h and 02h), the create of a
// file under a long name (716Ch), and whether the long-name services
// answer at all.
#include <cstring>
#include <string>

#include "platform/dos.h"
#include "platform/host/dos/linux/host_calls.h"
#include "platform/host/dos/naming/long_names.h"
#include "platform/host/dos/naming/new_entry_names.h"
#include "platform/host/dos/services/console.h"
#include "platform/host/dos/services/critical_error.h"
#include "platform/host/dos/services/drive_map.h"
#include "platform/host/dos/services/file_handles.h"
#include "platform/host/dos/services/long_name_support.h"
#include "platform/host/host_dos.h"

namespace host::dos {

namespace {

bool machine_has_long_names = true;

constexpr dos_result refused = {dos_error::no_long_names, true};

dos_result copy_out(const std::string& text, char* buffer, int size) {
    if (text.size() >= static_cast<std::size_t>(size)) return {dos_error::path_not_found, true};
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return {0, false};
}

// A file that is there is cut, wherever it is named long or short; a new
// one is made under the long name typed, or by 3Ch's rules where the name
// is a plain 8.3 name.
outcome create_long(const char* path, const open_request& request, int& fd, dos_location& at,
                    uint16_t& action) {
    std::string short_path;
    outcome o = short_path_of(path, short_path);
    if (o.error == 0 && o.critical < 0) {
        action = long_create_action::replaced;
        return open_dos_file(short_path.c_str(), request, fd, at);
    }
    if (o.error != dos_error::file_not_found) return o;
    bool plain = false;
    o = locate_new_long_name(path, at, short_path, plain);
    if (o.error || o.critical >= 0) return o;
    action = long_create_action::created;
    if (plain) return open_dos_file(short_path.c_str(), request, fd, at);
    o = make_named_file(at, request, fd);
    if (o.error || o.critical >= 0 || new_long_name_fits(at)) return o;
    // Deeper than DOS can name: not made after all.
    sys.close(fd);
    (void)sys.unlink(at.path().c_str());
    note_removed(at);
    return failure(dos_error::path_not_found);
}

}  // namespace

bool long_names_serve(const char* path) {
    if (!machine_has_long_names) return false;
    int drive = 0;
    // A letter that is no drive is the service's own error to give.
    if (drive_of(path, drive).error) return true;
    return !drives[drive].short_names;
}

}  // namespace host::dos

void host::dos_set_long_names(bool available) {
    host::dos::machine_has_long_names = available;
}

using namespace host::dos;

dos_result dos_get_short_path_name(const char* path, char* buffer) {
    note_disk_activity();
    if (!long_names_serve(path)) return refused;
    std::string text;
    outcome o = guarded([&] { return short_path_of(path, text); });
    if (o.error) return to_result(o);
    return copy_out(text, buffer, short_path_size);
}

dos_result dos_get_long_path_name(const char* path, char* buffer) {
    note_disk_activity();
    if (!long_names_serve(path)) return refused;
    std::string text;
    bool kept_alias = false;
    outcome o = guarded([&] { return long_path_of(path, text, kept_alias); });
    if (o.error) return to_result(o);
    dos_result r = copy_out(text, buffer, long_path_size);
    if (!r.carry) r.ax = kept_alias ? 1 : 0;
    return r;
}

dos_result dos_long_create(const char* path, uint16_t attr, uint16_t& action) {
    note_disk_activity();
    action = 0;
    if (!long_names_serve(path)) return refused;
    if (attr & (dos_attr::volume_label | dos_attr::directory)) return {dos_error::access_denied, true};
    open_request request = {.access = 2,
                            .create = true,
                            .truncate = true,
                            .set_attributes = true,
                            .attr = static_cast<uint8_t>(attr)};
    return open_handle(path, request,
                       [&](int& fd, dos_location& at) { return create_long(path, request, fd, at, action); });
}

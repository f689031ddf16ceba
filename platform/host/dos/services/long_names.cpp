// The long-name form services (7160h, CL = 01h and 02h), and whether the
// long-name services answer at all.
#include <cstring>
#include <string>

#include "platform/dos.h"
#include "platform/host/dos/naming/long_names.h"
#include "platform/host/dos/services/console.h"
#include "platform/host/dos/services/critical_error.h"
#include "platform/host/dos/services/drive_map.h"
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

// The long-name services (71xxh). A DOS before version 7 does not know
// them and answers AL = 00h, often with carry clear: AX = 7100h on return
// is the refusal, whatever the carry says.
#include "platform/dos.h"
#include "platform/dos/dos_result_of.h"

namespace {

constexpr uint16_t form_of_path = 0x7160;
constexpr uint8_t short_form = 0x01;
constexpr uint8_t long_form = 0x02;
constexpr uint16_t keep_substituted_drive = 0x8000;  // CH = 80h
constexpr uint16_t extended_create = 0x716C;
constexpr uint16_t read_and_write = 2;         // BX
constexpr uint16_t truncate_or_create = 0x12;  // DX

dos_result long_name_result(const registers& r) {
    if (static_cast<uint16_t>(r.ax) == dos_error::no_long_names) return {dos_error::no_long_names, true};
    return result_of(r);
}

dos_result path_form(const char* path, char* buffer, uint8_t form) {
    registers r;
    r.ax = form_of_path;
    r.cx = keep_substituted_drive | form;
    r.si = near_address(path);    // DS:SI
    r.di = near_address(buffer);  // ES:DI, and ES is the data segment
    call_interrupt<0x21>(r);
    dos_result result = long_name_result(r);
    // AX is undefined after success here.
    if (!result.carry) result.ax = 0;
    return result;
}

}  // namespace

dos_result dos_get_short_path_name(const char* path, char* buffer) {
    return path_form(path, buffer, short_form);
}

dos_result dos_get_long_path_name(const char* path, char* buffer) {
    return path_form(path, buffer, long_form);
}

dos_result dos_long_make_dir(const char* path) {
    return long_name_result(dos_call(0x7139, 0, 0, near_address(path)));
}

dos_result dos_long_rename(const char* from, const char* to) {
    return long_name_result(two_path_call(0x7156, from, to));
}

dos_result dos_long_create(const char* path, uint16_t attr, uint16_t& action) {
    registers r;
    r.ax = extended_create;
    r.bx = read_and_write;
    r.cx = attr;
    r.dx = truncate_or_create;
    r.si = near_address(path);  // DS:SI
    call_interrupt<0x21>(r);
    dos_result result = long_name_result(r);
    action = result.carry ? 0 : static_cast<uint16_t>(r.cx);
    return result;
}

// The file services: handles, names, attributes, searches and time stamps.
#include "platform/dos.h"
#include "platform/dos/dos_result_of.h"

namespace {

// The disk transfer area the program set last. At start the platform sets
// its own (dos_start.cpp), so that a search never writes over the command
// tail in the program segment prefix.
void* transfer_area = nullptr;

// Shared by the services that take one path in DX. CX carries the attribute word where there is
// one and stays 0 for the others.
dos_result path_call(uint16_t ax, const char* path, uint32_t cx = 0) {
    return result_of(dos_call(ax, 0, cx, near_address(path)));
}

}  // namespace

void dos_set_dta(void* dta) {
    transfer_area = dta;
    (void)dos_call(0x1A00, 0, 0, near_address(dta));
}

// Answers from the remembered pointer without calling DOS; null until dos_set_dta has run.
void* dos_get_dta() {
    return transfer_area;
}

dos_result dos_create(const char* path, uint16_t attr) {
    return path_call(0x3C00, path, attr);
}

dos_result dos_open(const char* path, uint8_t access) {
    return path_call(static_cast<uint16_t>(0x3D00 | access), path);
}

dos_result dos_close(uint16_t handle) {
    return result_of(dos_call(0x3E00, handle));
}

dos_result dos_read(uint16_t handle, void* buffer, uint16_t count) {
    return result_of(dos_call(0x3F00, handle, count, near_address(buffer)));
}

// A full disk leaves carry clear with ax below count, so callers must compare the two.
dos_result dos_write(uint16_t handle, const void* buffer, uint16_t count) {
    return result_of(dos_call(0x4000, handle, count, near_address(buffer)));
}

dos_result dos_delete(const char* path) {
    return path_call(0x4100, path);
}

dos_result dos_seek(uint16_t handle, uint8_t method, int32_t offset, uint32_t& position) {
    uint32_t distance = static_cast<uint32_t>(offset);
    // The signed offset travels as CX:DX; -2 gives CX = FFFFh and DX = FFFEh.
    registers r = dos_call(static_cast<uint16_t>(0x4200 | method), handle, distance >> 16, distance & 0xFFFF);
    // DX:AX is the new position only with carry clear; on failure AX is the error code and
    // position means nothing.
    position = ((r.dx & 0xFFFF) << 16) | (r.ax & 0xFFFF);
    return result_of(r);
}

dos_result dos_get_attributes(const char* path) {
    registers r = dos_call(0x4300, 0, 0, near_address(path));
    // DOS returns the attributes in CX. On failure AX must keep the error code, so it is not
    // overwritten.
    if (!r.carry) r.ax = r.cx;
    return result_of(r);
}

dos_result dos_set_attributes(const char* path, uint16_t attr) {
    return path_call(0x4301, path, attr);
}

dos_result dos_find_first(const char* pattern, uint16_t attr) {
    return path_call(0x4E00, pattern, attr);
}

// Continues from the search state in the current transfer area, so the record dos_find_first
// filled must still be set there, its reserved bytes unchanged.
dos_result dos_find_next() {
    return result_of(dos_call(0x4F00));
}

dos_result dos_rename(const char* from, const char* to) {
    return result_of(two_path_call(0x5600, from, to));
}

dos_result dos_get_file_time(uint16_t handle, uint16_t& time, uint16_t& date) {
    registers r = dos_call(0x5700, handle);
    time = static_cast<uint16_t>(r.cx);
    date = static_cast<uint16_t>(r.dx);
    return result_of(r);
}

dos_result dos_set_file_time(uint16_t handle, uint16_t time, uint16_t date) {
    return result_of(dos_call(0x5701, handle, time, date));
}

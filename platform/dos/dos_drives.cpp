// The drive and directory services.
#include "platform/dos.h"
#include "platform/dos/dos_result_of.h"
#include "platform/dos/real_mode.h"

namespace {

// 7303h is a DOS 7 service: an older DOS leaves AX as it was given, with
// carry clear, and fills nothing.
constexpr uint16_t extended_free_space = 0x7303;

// DOS keeps the list of lists in its own segment; the program reads the
// head of it, the block device count included, from this copy.
uint8_t list_of_lists[0x30];

}  // namespace

uint8_t dos_select_disk(uint8_t drive) {
    return dos_call(0x0E00, 0, 0, drive).al();
}

uint8_t dos_get_default_drive() {
    return dos_call(0x1900).al();
}

uint16_t dos_get_free_space(uint8_t drive, uint16_t& available_clusters, uint16_t& bytes_per_sector,
                            uint16_t& total_clusters) {
    registers r = dos_call(0x3600, 0, 0, drive);
    available_clusters = static_cast<uint16_t>(r.bx);
    bytes_per_sector = static_cast<uint16_t>(r.cx);
    total_clusters = static_cast<uint16_t>(r.dx);
    return static_cast<uint16_t>(r.ax);
}

dos_result dos_get_extended_free_space(const char* root, dos_extended_free_space& space) {
    space.size = 0;
    registers r;
    r.ax = extended_free_space;
    r.cx = sizeof space;
    r.dx = near_address(root);
    r.di = near_address(&space);  // ES:DI, and ES is the data segment
    call_interrupt<0x21>(r);
    if (r.carry) return result_of(r);
    if (static_cast<uint16_t>(r.ax) == extended_free_space || space.size == 0)
        return {dos_error::invalid_function, true};
    return {0, false};
}

dos_result dos_make_dir(const char* path) {
    return result_of(dos_call(0x3900, 0, 0, near_address(path)));
}

dos_result dos_remove_dir(const char* path) {
    return result_of(dos_call(0x3A00, 0, 0, near_address(path)));
}

dos_result dos_change_dir(const char* path) {
    return result_of(dos_call(0x3B00, 0, 0, near_address(path)));
}

dos_result dos_get_current_dir(uint8_t drive, char* buffer) {
    registers r;
    r.ax = 0x4700;
    r.dx = drive;
    r.si = near_address(buffer);
    call_interrupt<0x21>(r);
    return result_of(r);
}

dos_result dos_ioctl_is_removable(uint8_t drive) {
    return result_of(dos_call(0x4408, drive));
}

dos_result dos_ioctl_is_remote(uint8_t drive, uint16_t& dx) {
    registers r = dos_call(0x4409, drive);
    dx = static_cast<uint16_t>(r.dx);
    return result_of(r);
}

const uint8_t* dos_get_list_of_lists() {
    uint16_t segment;
    uint32_t offset;
    uint32_t ax = 0x5200;
    asm volatile("pushw %%es\n\tint $0x21\n\tmovw %%es, %w0\n\tpopw %%es"
                 : "=r"(segment), "=b"(offset), "+a"(ax)
                 :
                 : "cc", "memory");
    real_mode::copy_from_far(list_of_lists, segment, static_cast<uint16_t>(offset), sizeof list_of_lists);
    return list_of_lists;
}

// The DOS the program runs on: one plain function per interrupt 21h service
// it uses, with the service's own arguments and results.
//
// A service that can fail returns a dos_result: carry set means failure and
// ax then holds the DOS error code; with carry clear ax holds the service's
// result (a handle, a count, an attribute word...). Drive numbers follow each
// service's own convention (0 = A for 0Eh and 19h, 0 = default and 1 = A for
// 36h, 44h and 47h). Paths are NUL-terminated DOS texts ("C:\DIR\NAME.EXT",
// relative ones against DOS's current drive and directory).
#pragma once

#include <cstdint>

struct [[nodiscard]] dos_result {
    uint16_t ax;
    bool carry;
};

// DOS error codes as interrupt 21h reports them.
namespace dos_error {
constexpr uint16_t invalid_function = 0x01;
constexpr uint16_t file_not_found = 0x02;
constexpr uint16_t path_not_found = 0x03;
constexpr uint16_t too_many_open_files = 0x04;
constexpr uint16_t access_denied = 0x05;
constexpr uint16_t invalid_handle = 0x06;
constexpr uint16_t insufficient_memory = 0x08;
constexpr uint16_t invalid_block = 0x09;
constexpr uint16_t invalid_access = 0x0C;
constexpr uint16_t invalid_drive = 0x0F;
constexpr uint16_t current_directory = 0x10;
constexpr uint16_t not_same_device = 0x11;
constexpr uint16_t no_more_files = 0x12;
constexpr uint16_t write_protected = 0x13;
constexpr uint16_t not_ready = 0x15;
constexpr uint16_t write_fault = 0x1D;
constexpr uint16_t read_fault = 0x1E;
constexpr uint16_t general_failure = 0x1F;
constexpr uint16_t file_exists = 0x50;
constexpr uint16_t fail_on_int24 = 0x53;
// Not an error code: what a long-name service (71xxh) leaves in AX where
// the DOS, or the drive, has no long names.
constexpr uint16_t no_long_names = 0x7100;
}  // namespace dos_error

// DOS file attribute bits.
namespace dos_attr {
constexpr uint8_t read_only = 0x01;
constexpr uint8_t hidden = 0x02;
constexpr uint8_t system = 0x04;
constexpr uint8_t volume_label = 0x08;
constexpr uint8_t directory = 0x10;
constexpr uint8_t archive = 0x20;
// The search attribute that finds every entry, whatever its bits.
constexpr uint8_t any = 0xFF;
}  // namespace dos_attr

// The 43-byte find record that 4Eh and 4Fh fill in the disk transfer area.
// The first 21 bytes belong to DOS: it keeps its search state there.
#pragma pack(push, 1)
struct dos_find_record {
    uint8_t reserved[21];
    uint8_t attr;
    uint16_t time;
    uint16_t date;
    uint32_t size;
    char name[13];
};
#pragma pack(pop)
static_assert(sizeof(dos_find_record) == 43);

// The registers an interrupt handler sees. For interrupt 24h: AH bit 7 clear
// for a disk error, bit 0 set for a write, bits 3, 4, 5 fail, retry and
// ignore allowed; AL the drive (0 = A); DI the critical-error code. The
// handler answers in AL: 0 ignore, 1 retry, 2 abort, 3 fail.
struct interrupt_frame {
    uint16_t ax, bx, cx, dx, si, di;
};
using dos_vector = void (*)(interrupt_frame& frame);

// Critical-error codes (interrupt 24h, DI).
namespace critical_code {
constexpr uint16_t write_protected = 0x00;
constexpr uint16_t unknown_unit = 0x01;
constexpr uint16_t drive_not_ready = 0x02;
constexpr uint16_t write_fault = 0x0A;
constexpr uint16_t read_fault = 0x0B;
constexpr uint16_t general_failure = 0x0C;
}  // namespace critical_code

// --- Console ------------------------------------------------------------

// 06h with DL = character: direct console output.
void dos_direct_console_output(uint8_t character);
// 06h with DL = FFh: direct console input without waiting; true and the
// character when one was waiting.
bool dos_direct_console_input(uint8_t& character);
// 08h: console input without echo; waits. An extended key gives 0 first
// and its scan code on the next call.
uint8_t dos_read_char_no_echo();
// 0Ch: flush the type-ahead buffer, then run input function al (0 = none).
void dos_flush_keyboard(uint8_t al);

// --- Drives and directories ----------------------------------------------

// 0Eh: select the default drive (0 = A); returns the number of drives.
uint8_t dos_select_disk(uint8_t drive);
// 19h: the default drive (0 = A).
uint8_t dos_get_default_drive();
// 36h: free space of drive (0 = default, 1 = A). Returns AX: sectors per
// cluster, or FFFFh for a drive DOS does not know.
uint16_t dos_get_free_space(uint8_t drive, uint16_t& available_clusters, uint16_t& bytes_per_sector,
                            uint16_t& total_clusters);
// 7303h (DOS 7 and later): the extended free space of the drive whose root
// path root names ("C:\\"), into space (CX = sizeof space). Counts are
// 32-bit, so a drive of any size is shown as it is.
#pragma pack(push, 1)
struct dos_extended_free_space {
    uint16_t size;     // of the returned structure
    uint16_t version;  // 0
    uint32_t sectors_per_cluster;
    uint32_t bytes_per_sector;
    uint32_t available_clusters;
    uint32_t total_clusters;
    uint32_t available_sectors;
    uint32_t total_sectors;
    uint32_t available_units;  // clusters, without compression's adjustment
    uint32_t total_units;
    uint8_t reserved[8];
};
#pragma pack(pop)
static_assert(sizeof(dos_extended_free_space) == 44);
dos_result dos_get_extended_free_space(const char* root, dos_extended_free_space& space);
dos_result dos_make_dir(const char* path);    // 39h
dos_result dos_remove_dir(const char* path);  // 3Ah
dos_result dos_change_dir(const char* path);  // 3Bh
// 47h: current directory of drive (0 = default, 1 = A) into a 64-byte
// buffer, without drive and leading backslash.
dos_result dos_get_current_dir(uint8_t drive, char* buffer);
// 4408h: AX 0 removable, 1 fixed.
dos_result dos_ioctl_is_removable(uint8_t drive);
// 4409h: DX bit 12 set when the drive is remote.
dos_result dos_ioctl_is_remote(uint8_t drive, uint16_t& dx);
// 52h: the list of lists; the byte at 20h (DOS 3.1 and later) or 10h (DOS
// 2.x and 3.0) is the number of block devices.
const uint8_t* dos_get_list_of_lists();

// --- Files ----------------------------------------------------------------

// 1Ah / 2Fh: the disk transfer area that find first and next fill.
void dos_set_dta(void* dta);
void* dos_get_dta();
dos_result dos_create(const char* path, uint16_t attr);                     // 3Ch
dos_result dos_open(const char* path, uint8_t access);                      // 3Dh: 0 read, 1 write, 2 both
dos_result dos_close(uint16_t handle);                                      // 3Eh
dos_result dos_read(uint16_t handle, void* buffer, uint16_t count);         // 3Fh
dos_result dos_write(uint16_t handle, const void* buffer, uint16_t count);  // 40h: 0 bytes sets the size
dos_result dos_delete(const char* path);                                    // 41h
// 42h: method 0 from the start, 1 from the current position, 2 from the end.
dos_result dos_seek(uint16_t handle, uint8_t method, int32_t offset, uint32_t& position);
dos_result dos_get_attributes(const char* path);                                // 4300h: CX in ax
dos_result dos_set_attributes(const char* path, uint16_t attr);                 // 4301h
dos_result dos_find_first(const char* pattern, uint16_t attr);                  // 4Eh, into the DTA
dos_result dos_find_next();                                                     // 4Fh, from the DTA
dos_result dos_rename(const char* from, const char* to);                        // 56h
dos_result dos_get_file_time(uint16_t handle, uint16_t& time, uint16_t& date);  // 5700h
dos_result dos_set_file_time(uint16_t handle, uint16_t time, uint16_t date);    // 5701h
// File streams over DOS paths: platform/dos_stream.h.

// --- Long names (DOS 7 and later) -------------------------------------------
//
// Each service fails with ax = dos_error::no_long_names where the DOS or
// the path's drive has no long names; the caller then goes on as with the
// 8.3 services. Paths may hold long names and blanks; names are in the code
// page, as every DOS name.

// 7160h with CL = 01h (CH = 80h): the full 8.3 form of a path that may
// hold long names (relative ones made full) into a 128-byte buffer.
constexpr int short_path_size = 128;
dos_result dos_get_short_path_name(const char* path, char* buffer);
// 7160h with CL = 02h (CH = 80h): the full long form of a path (long or
// short components) into a 261-byte buffer. ax on success is 1 when a
// component kept its 8.3 name because the code page cannot show its long
// name; 0 otherwise, and always where the DOS does not say.
constexpr int long_path_size = 261;
dos_result dos_get_long_path_name(const char* path, char* buffer);
dos_result dos_long_make_dir(const char* path);                // 7139h
dos_result dos_long_rename(const char* from, const char* to);  // 7156h
// 716Ch with BX = 2 (both ways), DX = 12h: the file path names cut to
// length 0, or made with attr under the long name typed; ax the handle.
// action (CX) says which: 2 made, 3 cut.
namespace long_create_action {
constexpr uint16_t created = 2;
constexpr uint16_t replaced = 3;
}  // namespace long_create_action
dos_result dos_long_create(const char* path, uint16_t attr, uint16_t& action);

// --- Memory ---------------------------------------------------------------

// A DOS memory block lies outside the program's data segment and is known by
// its segment, as DOS gives it: no pointer reaches it. Its bytes are reached
// only through the block services below, at an offset from the block's
// start. Every range (offset, count) must lie inside the block; a block
// holds at most 65,536 bytes, so offset + count is at most 65,536.

// 48h: a block of paragraphs (16 bytes each); segment gets its segment (AX).
// On failure (08h) largest gets the largest block available (BX).
dos_result dos_allocate(uint16_t paragraphs, uint16_t& segment, uint16_t& largest);
// 49h: gives the block back; 09h for a segment that is no block.
dos_result dos_free(uint16_t segment);
// 4Ah: the block grows or shrinks in place to paragraphs; on failure (08h)
// largest gets the most it could have, and the block is unchanged.
dos_result dos_resize(uint16_t segment, uint16_t paragraphs, uint16_t& largest);

// --- Memory block services ---------------------------------------------------

// 3Fh with DS:DX = segment:offset: reads up to count bytes from the handle
// into the block; AX the count read.
dos_result dos_read_to_block(uint16_t handle, uint16_t segment, uint16_t offset, uint16_t count);
// 40h with DS:DX = segment:offset: writes count bytes of the block to the
// handle (0 bytes sets the file's size); AX the count written.
dos_result dos_write_from_block(uint16_t handle, uint16_t segment, uint16_t offset, uint16_t count);
// True when count bytes at segment:offset equal count bytes at
// other_segment:other_offset.
bool block_equals_block(uint16_t segment, uint16_t offset, uint16_t other_segment, uint16_t other_offset,
                        uint16_t count);
// True when count bytes at segment:offset equal count bytes of a buffer in
// the data segment.
bool block_equals_near(uint16_t segment, uint16_t offset, const void* near_buffer, uint16_t count);
// One byte of a block.
uint8_t block_get_byte(uint16_t segment, uint16_t offset);
void block_put_byte(uint16_t segment, uint16_t offset, uint8_t value);
// count bytes between a block and a buffer in the data segment.
void block_get(uint16_t segment, uint16_t offset, void* near_buffer, uint16_t count);
void block_put(uint16_t segment, uint16_t offset, const void* near_buffer, uint16_t count);

// --- Interrupt vectors ----------------------------------------------------

dos_vector dos_get_vector(uint8_t number);                // 35h
void dos_set_vector(uint8_t number, dos_vector handler);  // 25h

// --- Machine --------------------------------------------------------------

// 2Ah: date; 2Ch: time.
void dos_get_date(uint16_t& year, uint8_t& month, uint8_t& day, uint8_t& weekday);
void dos_get_time(uint8_t& hour, uint8_t& minute, uint8_t& second, uint8_t& hundredths);
// 30h: AL major, AH minor version.
uint16_t dos_get_version();
// 3300h / 3301h: break checking, 0 off, 1 on.
uint8_t dos_get_break_state();
void dos_set_break_state(uint8_t state);
// 6300h: the DBCS lead-byte table: pairs of first and last lead byte,
// ended by a zero word.
const uint8_t* dos_get_dbcs_table();
// The command tail of the program segment prefix (PSP:80h): a length byte,
// then the text of the command line after the program name.
const uint8_t* dos_get_command_tail();
// 4Ch: end the program with an exit code.
[[noreturn]] void dos_terminate(uint8_t exit_code);

// --- Command interpreter --------------------------------------------------

// Run a command line through the command interpreter, in DOS's current
// drive and directory; returns the interpreter's exit status, or -1 when it
// could not be started.
int dos_run_command(const char* command_line);
// The kinds of program the interpreter may run in place of a tool command
// whose program it cannot find: the user's own pager or editor.
namespace tool_stand_in {
constexpr int none = -1;
constexpr int viewer = 0;
constexpr int editor = 1;
constexpr int binary_editor = 2;
}  // namespace tool_stand_in
// Run tool_command with file_name appended as one argument that no
// character of it can turn into more than a file name (nor into an
// option). When stand_in is not none and the command's first word names no
// program that can be found, the user's own program of that kind runs
// instead, when the user has one.
int dos_run_tool(const char* tool_command, const char* file_name, int stand_in = tool_stand_in::none);

// The catenation engine: one source appended to the target through the
// copy engine's record, buffer and file steps. The target is opened again
// for every source, so whatever was appended before a failure stays.
#include "errors/error_codes.h"
#include "fileops/catenation.h"
#include "fileops/transfer_state.h"

namespace {

constexpr uint8_t binary_mode = 1;
constexpr uint8_t end_of_file_mark = 0x1A;
constexpr uint8_t read_write_access = 2;
constexpr uint8_t from_start = 0;
constexpr uint8_t from_end = 2;

// The target for reading and writing, or a new one when there is none.
bool open_target() {
    dos_result opened = dos_open(transfer.target_name, read_write_access);
    bool critical = critical_error_pending();
    if (!opened.carry && !critical) {
        transfer.target_handle = opened.ax;
        return false;
    }
    if (opened.carry && opened.ax == dos_error::file_not_found && !critical) return create_target();
    return true;
}

// Positions the target at its end, or on its final end-of-file mark in text
// mode so that the first byte appended replaces it. True when the target
// could not be placed there: appending from anywhere else would overwrite
// what it holds. The last byte's read is not looked at; a device error
// there is dropped, not blamed on the source's first read.
bool position_at_end() {
    uint16_t handle = transfer.target_handle;
    uint32_t length = 0;
    uint32_t at = 0;
    bool failed = dos_seek(handle, from_end, 0, length).carry;
    if (!failed && length > 0) {
        (void)dos_seek(handle, from_start, static_cast<int32_t>(length - 1), at);
        transfer.target_last_byte = 0;
        (void)dos_read(handle, &transfer.target_last_byte, 1);
        // The end is sought again rather than left to the read: a read
        // that failed leaves the position on the last byte, and the first
        // block appended would overwrite it.
        bool on_mark = transfer.catenate_mode != binary_mode && transfer.target_last_byte == end_of_file_mark;
        failed = dos_seek(handle, from_start, static_cast<int32_t>(on_mark ? length - 1 : length), at).carry;
    }
    (void)critical_error_pending();
    return failed;
}

uint16_t append_blocks() {
    transfer.last_block = 0;
    do {
        uint16_t written = 0;
        uint16_t code = transfer_block(written);
        if (code != no_error) return code;
    } while (!transfer.last_block);
    return no_error;
}

}  // namespace

uint16_t catenate_append(const char* source, const char* target, int mode) {
    transfer.source_name = source;
    transfer.target_name = target;
    transfer.catenate_mode = static_cast<uint8_t>(mode);
    begin_transfer();
    if (allocate_buffer(transfer_paragraphs)) return finish_transfer(error::insufficient_memory);
    if (open_source()) return finish_transfer(error::read_error);
    if (open_target()) {
        close_source();
        return finish_transfer(error::write_error);
    }
    uint16_t code = position_at_end() ? error::write_error : append_blocks();
    close_source();
    if (close_target() && code == no_error) code = error::write_error;
    return finish_transfer(code);
}

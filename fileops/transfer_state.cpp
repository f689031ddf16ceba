/*
 * Moves one file from source to target, block by block, through a DOS memory buffer. The steps
 * share the global record, so the names must be set before the opens, and both handles and the
 * buffer must be ready before transfer_block runs. begin_transfer comes first, because
 * finish_transfer relies on the vector and buffer segment recorded in it.
 */
#include "fileops/transfer_state.h"

#include "errors/error_codes.h"
#include "panel/typed_long_names.h"

transfer_state transfer = {};

namespace {

// Every step is tested both ways, and the pending code is always taken, so
// that one step's device error is never blamed on the next.
bool step_failed(const dos_result& r) {
    // Taken into a variable first: inside the || below, a set carry would skip the call and leave
    // the code pending.
    bool critical = critical_error_pending();
    return r.carry || critical;
}

}  // namespace

void begin_transfer() {
    transfer.buffer_segment = no_buffer;
    transfer.previous_vector = critical_guard_begin();
}

bool allocate_buffer(uint16_t paragraphs) {
    uint16_t segment = no_buffer;
    uint16_t largest = 0;
    dos_result r = dos_allocate(paragraphs, segment, largest);
    // buffer_segment keeps no_buffer here, so finish_transfer has nothing to free.
    if (r.carry) return true;
    transfer.buffer_segment = segment;
    return false;
}

bool open_source() {
    dos_result r = dos_open(transfer.source_name, 0);
    transfer.source_handle = r.ax;
    return step_failed(r);
}

bool create_target() {
    dos_result r = create_file_as_typed(transfer.target_name, transfer.made_name);
    if (transfer.made_name[0] != '\0') transfer.target_name = transfer.made_name;
    transfer.target_handle = r.ax;
    return step_failed(r);
}

bool read_block(uint16_t count, uint16_t& got) {
    dos_result r = dos_read_to_block(transfer.source_handle, transfer.buffer_segment, 0, count);
    // With carry set, AX holds an error code, not a byte count.
    got = r.carry ? 0 : r.ax;
    return step_failed(r);
}

bool write_block(uint16_t count, uint16_t& written) {
    dos_result r = dos_write_from_block(transfer.target_handle, transfer.buffer_segment, 0, count);
    written = r.carry ? 0 : r.ax;
    return step_failed(r);
}

uint16_t transfer_block(uint16_t& written) {
    uint16_t got = 0;
    written = 0;
    if (read_block(transfer_block_bytes, got)) return error::read_error;
    // A 70000-byte file gives 32768, 32768 and 4464, and the last sets the flag. A 65536-byte file
    // needs a third read, which gets 0.
    if (got < transfer_block_bytes) transfer.last_block = 1;
    if (write_block(got, written) || written != got) return error::write_error;
    return no_error;
}

void close_source() {
    (void)dos_close(transfer.source_handle);
}

bool close_target() {
    return step_failed(dos_close(transfer.target_handle));
}

uint16_t finish_transfer(uint16_t code) {
    if (transfer.buffer_segment != no_buffer) {
        (void)dos_free(transfer.buffer_segment);
        // Cleared so that a second call cannot free the block twice.
        transfer.buffer_segment = no_buffer;
    }
    (void)critical_guard_end(transfer.previous_vector);
    return code & 0x00FF;
}

#include "fileops/copy_engine.h"

#include "errors/error_codes.h"
#include "fileops/transfer_state.h"

void (*copy_progress)(uint32_t bytes_copied) = nullptr;

namespace {

constexpr uint16_t copied = 255;
constexpr uint16_t archive_only = dos_attr::archive;

// The source's attributes count only where the target is to take them.
bool takes_source_attributes() {
    return transfer.preserve_attributes && !transfer.plain_attributes;
}

void keep_source_stamp() {
    transfer.source_attributes = 0;
    if (takes_source_attributes()) {
        dos_result a = dos_get_attributes(transfer.source_name);
        transfer.source_attributes = a.carry ? 0 : a.ax;
    }
    if (dos_get_file_time(transfer.source_handle, transfer.source_time, transfer.source_date).carry) {
        transfer.source_time = 0;
        transfer.source_date = 0;
    }
}

// The n bytes just written, read back from the target into the buffer's
// second half. A read-back that fails, comes back short or meets a device
// error proves nothing, so it counts as a difference. The target is
// written from its start, block after block, and each read-back ends where
// the block did: the block begins n bytes before the position.
bool written_block_differs(uint16_t n) {
    uint32_t at = 0;
    if (dos_seek(transfer.target_handle, 1, -static_cast<int32_t>(n), at).carry) return true;
    uint16_t segment = transfer.buffer_segment;
    dos_result r = dos_read_to_block(transfer.target_handle, segment, transfer_block_bytes, n);
    bool critical = critical_error_pending();
    if (r.carry || critical || r.ax != n) return true;
    return !block_equals_block(segment, transfer_block_bytes, segment, 0, n);
}

// The block loop; 255 or the code of the step that failed.
uint16_t copy_blocks() {
    transfer.last_block = 0;
    uint32_t total = 0;
    do {
        uint16_t written = 0;
        uint16_t code = transfer_block(written);
        if (code != copied) return code;
        if (transfer.verify && written != 0 && written_block_differs(written)) return error::verify_failure;
        total += written;
        if (copy_progress != nullptr) copy_progress(total);
    } while (!transfer.last_block);
    return copied;
}

uint16_t target_attributes() {
    if (!takes_source_attributes()) return archive_only;
    return transfer.source_attributes != 0 ? transfer.source_attributes : archive_only;
}

}  // namespace

uint16_t copy_file(const char* source, const char* target, copy_options options) {
    transfer.source_name = source;
    transfer.target_name = target;
    transfer.verify = options.verify;
    transfer.preserve_attributes = options.preserve_attributes;
    transfer.plain_attributes = options.plain_attributes;
    transfer.clear_target_first = options.clear_target_first;
    begin_transfer();
    if (allocate_buffer(transfer.verify ? transfer_verify_paragraphs : transfer_paragraphs))
        return finish_transfer(error::insufficient_memory);
    if (open_source()) return finish_transfer(error::read_error);
    keep_source_stamp();
    // So that a read-only, hidden or system target can be replaced; a
    // target that is not there simply refuses.
    if (transfer.clear_target_first) (void)dos_set_attributes(target, archive_only);
    if (create_target()) {
        close_source();
        return finish_transfer(error::write_error);
    }
    uint16_t code = copy_blocks();
    if (code != copied) {
        close_source();
        (void)close_target();
        return finish_transfer(code);
    }
    close_source();
    (void)dos_set_file_time(transfer.target_handle, transfer.source_time, transfer.source_date);
    if (close_target()) return finish_transfer(error::write_error);
    // The create made a normal file and the writes archived it: the plain
    // archive attribute is there already.
    uint16_t attributes = target_attributes();
    if (attributes != archive_only) (void)dos_set_attributes(transfer.target_name, attributes);
    return finish_transfer(copied);
}

uint16_t try_create(const char* path) {
    transfer.target_name = path;
    dos_result r = dos_create(path, 0);
    if (r.carry) return r.ax & 0x00FF;
    transfer.target_handle = r.ax;
    (void)close_target();
    return copied;
}

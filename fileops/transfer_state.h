// The state of one file transfer and the file steps the transfer engines
// (copy and catenation) are built from. One transfer at a time: the record
// is global, and each engine call overwrites it.
#pragma once

#include <cstdint>

#include "platform/dos.h"

// Blocks move through the first half of the buffer; a read-back lands in
// the second half, so that the block written is still there to compare.
constexpr uint16_t transfer_block_bytes = 32768;
constexpr uint16_t transfer_paragraphs = 2048;
constexpr uint16_t transfer_verify_paragraphs = 4096;
constexpr uint16_t no_buffer = 0;

struct transfer_state {
    const char* source_name;
    const char* target_name;
    // The 8.3 path of a target made under a long name; target_name points
    // here after the create.
    char made_name[short_path_size];
    // The DOS memory block (48h) by its segment; 0 when none is held (no
    // block lies at segment 0, the interrupt vectors do).
    uint16_t buffer_segment;
    uint8_t verify;
    uint8_t preserve_attributes;
    uint8_t plain_attributes;
    uint8_t clear_target_first;
    uint8_t last_block;
    uint16_t source_attributes;
    uint16_t source_handle;
    uint16_t target_handle;
    uint16_t source_date;
    uint16_t source_time;
    // What interrupt 24h held before the transfer; put back on every way out.
    dos_vector previous_vector;
    // The catenation's own: 1 binary, anything else text; and the byte read
    // from the target's end.
    uint8_t catenate_mode;
    uint8_t target_last_byte;
};
extern transfer_state transfer;

// Installs the critical-error handler for the whole transfer and holds no
// buffer yet.
void begin_transfer();
// True when DOS could not give the block.
bool allocate_buffer(uint16_t paragraphs);

// Each step returns true when it failed: DOS set carry, or a critical error
// was recorded while it ran. Data that DOS delivered after an ignored
// device error is not trusted.
bool open_source();
bool create_target();
// Reads up to count bytes into the buffer's first half; got is what came.
bool read_block(uint16_t count, uint16_t& got);
// Writes count bytes from the buffer's first half; written is what DOS
// stored (fewer on a full disk).
bool write_block(uint16_t count, uint16_t& written);
// One block read from the source and written to the target; sets the
// last-block flag after a short read. 255, "Read Error" or "Write Error";
// a write that stores fewer bytes than it was given (a full disk) failed.
uint16_t transfer_block(uint16_t& written);
void close_source();
// True when the close failed: a write the disk put off until then.
bool close_target();

// Frees the buffer (when one is held), puts interrupt 24h back and returns
// code with its high byte cleared. The code recorded by the handler is not
// passed on: the engine's own code names the step that failed.
uint16_t finish_transfer(uint16_t code);

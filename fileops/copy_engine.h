// Copying one file through a DOS memory block, and the create probe that
// tells whether a new name can be made.
#pragma once

#include <cstdint>

// What a copy does besides the bytes.
struct copy_options {
    bool verify = false;               // every block read back and compared
    bool preserve_attributes = false;  // the target takes the source's attributes
    bool plain_attributes = false;     // the target gets the archive bit alone, whatever preserve says
    bool clear_target_first = false;   // an existing target's attributes cleared, so that it can be replaced
};

// Results (error_code slots): 255 copied, 10 "Write Error", 11 "Read
// Error", 17 "Insuffient Memory", 20 "Verify Failure".
uint16_t copy_file(const char* source, const char* target, copy_options options);

// 255 when an empty file of that name could be made (it stays, closed),
// else DOS's error code of the create.
uint16_t try_create(const char* path);

// Called after each block with the bytes copied so far, while one is set.
extern void (*copy_progress)(uint32_t bytes_copied);

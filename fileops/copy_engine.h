// Copying one file through a DOS memory block, and the create probe that
// tells whether a new name can be made.
#pragma once

#include <cstdint>

// Results (error_code slots): 255 copied, 10 "Write Error", 11 "Read
// Error", 17 "Insuffient Memory", 20 "Verify Failure". Only bit 0 of each
// flag counts.
uint16_t copy_file(const char* source, const char* target, uint16_t verify, uint16_t preserve_attributes,
                   uint16_t plain_attributes, uint16_t clear_target_first);

// 255 when an empty file of that name could be made (it stays, closed),
// else DOS's error code of the create.
uint16_t try_create(const char* path);

// Called after each block with the bytes copied so far, while one is set.
extern void (*copy_progress)(uint32_t bytes_copied);

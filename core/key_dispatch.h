// Every key of the main loop and what it runs.
#pragma once

#include <cstdint>

void dispatch_key(uint16_t key_code);
// 1 when the current drive answers and its directory can be resolved;
// otherwise "Drive or Name Error" has been shown and the result is 0.
int verify_current_dir();

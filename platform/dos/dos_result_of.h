// The dos_result of a service that sets carry on failure.
#pragma once

#include "platform/dos.h"
#include "platform/dos/interrupt_call.h"

inline dos_result result_of(const registers& r) {
    return {static_cast<uint16_t>(r.ax), r.carry};
}

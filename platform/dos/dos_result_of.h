// The dos_result of a service that sets carry on failure.
#pragma once

#include "platform/dos.h"
#include "platform/dos/interrupt_call.h"

inline dos_result result_of(const registers& r) {
    return {static_cast<uint16_t>(r.ax), r.carry};
}

// A service of two paths: DS:DX the one, ES:DI the other (ES is the data
// segment).
inline registers two_path_call(uint16_t ax, const char* dx_path, const char* di_path) {
    registers r;
    r.ax = ax;
    r.dx = near_address(dx_path);
    r.di = near_address(di_path);
    call_interrupt<0x21>(r);
    return r;
}

// A front end for tests that run the program's output and input routines in
// the test process itself: it counts bells and waits and shows nothing.
#pragma once

#include "platform/host/pc_machine.h"

class recording_pc final : public host::front_end {
public:
    recording_pc();
    ~recording_pc() override;
    recording_pc(const recording_pc&) = delete;
    recording_pc& operator=(const recording_pc&) = delete;

    void screen_size(uint16_t& c, uint16_t& r) override {
        c = columns;
        r = rows;
    }
    void pump_input() override {}
    void idle() override {}
    void present() override {}
    void bell() override { ++bells; }
    void console_output(uint8_t character) override { host::teletype_output(character); }
    void sleep_microseconds(uint32_t microseconds) override {
        ++waits;
        waited_microseconds += microseconds;
    }
    void suspend() override {}
    void resume() override {}
    void shutdown(uint8_t) override {}

    uint16_t columns = 80;
    uint16_t rows = 25;
    int bells = 0;
    int waits = 0;
    uint64_t waited_microseconds = 0;
};

// Character and attribute of a cell of the host's text buffer.
uint8_t cell_character(int column, int row);
uint8_t cell_attribute(int column, int row);

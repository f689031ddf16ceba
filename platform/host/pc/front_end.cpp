// Which front end shows the PC, and when the program counts as idle.
#include "platform/host/pc_machine.h"

namespace host {
namespace {

// Shows nothing and reads nothing: the PC before a front end is chosen, as
// unit tests of the program's output routines see it.
class headless_front_end final : public front_end {
public:
    void screen_size(uint16_t& columns, uint16_t& rows) override {
        columns = 80;
        rows = 25;
    }
    void pump_input() override {}
    void idle() override {}
    void present() override {}
    void bell() override {}
    void console_output(uint8_t character) override { teletype_output(character); }
    void sleep_microseconds(uint32_t) override {}
    void suspend() override {}
    void resume() override {}
    void shutdown(uint8_t) override {}
};

headless_front_end headless;
front_end* active = &headless;

// Two passes of a polling loop with nothing to read and nothing else done
// between them mean the program waits for a key.
constexpr int idle_after_empty_polls = 2;
int empty_polls = 0;

}  // namespace

void set_front_end(front_end* fe) {
    active = fe != nullptr ? fe : &headless;
}
front_end& current_front_end() {
    return *active;
}

void note_empty_poll() {
    if (empty_polls < idle_after_empty_polls) ++empty_polls;
    if (empty_polls >= idle_after_empty_polls) active->idle();
}

void note_activity() {
    empty_polls = 0;
    active->activity();
}

void note_host_call() {
    active->host_call();
}

}  // namespace host

// A planted fault for the link checks: an object that needs a constructor
// run at start.
#include <cstdint>

namespace {
volatile uint16_t seen;
struct counted {
    counted() { seen = 1; }
};
}  // namespace

extern "C" counted planted_fault;
counted planted_fault;

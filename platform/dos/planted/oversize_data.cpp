// A planted fault for the link checks: zeroed data that does not fit.
#include <cstdint>

extern "C" uint8_t planted_fault[PLANTED_SIZE];
uint8_t planted_fault[PLANTED_SIZE];

// An 8 KiB table planted beside the program's own objects: the data-segment
// budget must refuse it and name it.
#include <cstdint>

uint8_t planted_static_array[8192];

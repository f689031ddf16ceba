/*
 * A search borrows the disk transfer area for one call, while kind_at only reads attributes.
 */
#include <cstring>

#include "fileops/find_probe.h"

bool find_probe(dos_find_record& record, const char* pattern) {
    constexpr uint16_t all_entries = 0xFF;
    void* caller_dta = dos_get_dta();
    dos_set_dta(&record);
    dos_result r = pattern != nullptr ? dos_find_first(pattern, all_entries) : dos_find_next();
    dos_set_dta(caller_dta);
    return !r.carry;
}

int kind_at(const char* path) {
    // Three characters, as in C:\, count as a root without DOS being asked.
    if (std::strlen(path) == 3) return 1;
    dos_result r = dos_get_attributes(path);
    if (r.carry) return 0;
    return (r.ax & dos_attr::directory) != 0 ? 1 : 3;
}

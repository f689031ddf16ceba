/*
 * Both searches point DOS's disk transfer area at the caller's record for the one call and put the
 * former area back, found or not.
 */
#include "fileops/find_file.h"

namespace {
constexpr uint16_t all_entries = 0xFF;
}

bool find_file(const char* path, dos_find_record& record) {
    void* caller_dta = dos_get_dta();
    dos_set_dta(&record);
    dos_result found = dos_find_first(path, all_entries);
    dos_set_dta(caller_dta);
    return !found.carry;
}

bool find_next_file(dos_find_record& record) {
    void* caller_dta = dos_get_dta();
    dos_set_dta(&record);
    dos_result found = dos_find_next();
    dos_set_dta(caller_dta);
    return !found.carry;
}

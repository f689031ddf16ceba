/*
 * Runs DOS find first and find next with the caller's record as the disk transfer area, restores
 * the previous area, and reports a clear carry as success.
 */
#include "panel/find_file.h"

bool find_file(const char* path, dos_find_record& record, uint8_t attr) {
    void* caller_dta = dos_get_dta();
    dos_set_dta(&record);
    dos_result found = dos_find_first(path, attr);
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

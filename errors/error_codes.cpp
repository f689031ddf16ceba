#include "errors/error_codes.h"

int16_t error_code = no_error;

// Each text padded with NULs to its 20-byte slot; the typing errors are the
// program's own and stay.
const char error_messages[error_message_count][error_message_size] = {
    "Write protected",     "Unit not Exist",      "Drive not Ready",     "Invalid Command",
    "Data CRC Error",      "Bad Drive Request",   "Seek Error",          "No such Media",
    "Sector not found",    "Out of Paper",        "Write Error",         "Read Error",
    "Something Error",     "Drive or Name Error", "Abnormal Attribute",  "Disk Full",
    "User Break",          "Insuffient Memory",   "Open or Write Error", "Split File Error",
    "Verify Failure",      "No Media, Media Err", "Clear Mark File",     "First Mark File",
    "Non Empty Directory",
};

const char* error_message(int code) {
    if (code < 0 || code >= error_message_count) code = error::something;
    return error_messages[code];
}

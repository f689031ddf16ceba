// The names of the split's pieces: the source's name part with the
// extensions 000 to 099.
#include <cstring>

#include "errors/error_codes.h"
#include "fileops/file_split.h"
#include "panel/find_file.h"
#include "platform/dos.h"
#include "screen/number_output.h"

namespace {

// Where the extension of path's last component starts (its dot), or -1
// when the last component has none. Walks by characters, so that a second
// byte of 2Eh or 5Ch is neither a dot nor a backslash.
int extension_start(const char* path) {
    int found = -1;
    for (int i = 0; path[i] != '\0'; i += character_length(path, i)) {
        if (path[i] == '.') found = i;
        if (path[i] == '\\') found = -1;
    }
    return found;
}

}  // namespace

void make_piece_name(char* path, int n, int size) {
    int dot = extension_start(path);
    int at = dot >= 0 ? dot : static_cast<int>(std::strlen(path));
    char extension[5] = ".0";
    two_digits(n, extension + 2);
    extension[4] = '\0';
    if (at + 4 >= size) {
        error_code = error::drive_or_name;
        return;
    }
    std::memcpy(path + at, extension, sizeof extension);
}

int check_piece_names(char* path) {
    for (int n = 0; n < split_piece_count; ++n) {
        make_piece_name(path, n);
        if (error_code != no_error) return error_code;
        dos_find_record record;
        if (find_file(path, record)) return error::split_file;
    }
    return no_error;
}

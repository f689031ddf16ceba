// The text of a DOS path: its separators and components, double-byte
// characters kept whole (a second byte 5Ch is no backslash).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace host::dos {

inline bool is_separator(char c) {
    return c == '\\' || c == '/';
}

// The components between separators, an empty one where two meet.
std::vector<std::string> split_components(std::string_view text);

// "." and "..", and any other name of dots alone.
bool only_dots(std::string_view name);

// The directory part of an absolute path with its drive ("C:\TREE\", its
// last separator included) and a final name that is a name (no "." or
// ".."); false for any other path.
bool split_off_final(std::string_view path, std::string_view& directory, std::string_view& final);

}  // namespace host::dos

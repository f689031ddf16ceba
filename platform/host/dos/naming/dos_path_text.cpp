/*
 * Cuts DOS path text at its separators by stepping one whole character at a time, from the front,
 * since a byte's role depends on those before it.
 */
#include "platform/host/dos/naming/dos_path_text.h"

#include "platform/host/dos/naming/code_page.h"

namespace host::dos {

std::vector<std::string> split_components(std::string_view text) {
    // Starts with one empty component, so back() is valid and empty text yields one empty string.
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = char_length(text, i);
        if (length == 1 && is_separator(text[i])) {
            parts.emplace_back();
        } else {
            parts.back().append(text.substr(i, length));
        }
        i += length;
    }
    return parts;
}

bool only_dots(std::string_view name) {
    // True for an empty name too.
    return name.find_first_not_of('.') == std::string_view::npos;
}

bool split_off_final(std::string_view path, std::string_view& directory, std::string_view& final) {
    if (path.size() < 3 || path[1] != ':' || !is_separator(path[2])) return false;
    std::size_t last = 2;
    for (std::size_t i = 2; i < path.size();) {
        std::size_t length = char_length(path, i);
        if (length == 1 && is_separator(path[i])) last = i;
        i += length;
    }
    directory = path.substr(0, last + 1);
    final = path.substr(last + 1);
    return !final.empty() && !only_dots(final);
}

}  // namespace host::dos

/*
 * Makes a uniquely named directory with mkdtemp, which replaces the X's in place, so pattern then
 * holds the real path.
 */
#include "temp_directory.h"

#include <unistd.h>

std::filesystem::path make_temp_directory(const std::string& prefix) {
    std::error_code error;
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) return {};
    std::string pattern = (base / (prefix + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) return {};
    return pattern;
}

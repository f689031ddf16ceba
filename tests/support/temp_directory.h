// A fresh directory of the test's own under the temp-directory path
// (TMPDIR), never under a directory name of any one machine.
#pragma once

#include <filesystem>
#include <string>

// prefix-XXXXXX made anew; empty when it cannot be made.
std::filesystem::path make_temp_directory(const std::string& prefix);

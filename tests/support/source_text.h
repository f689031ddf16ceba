// Source files as the layering checks read them.
#pragma once

#include <filesystem>
#include <string>

// The whole file; empty when it cannot be read.
std::string source_text(const std::filesystem::path& path);

// The text with comments, string and character literals blanked, lines
// kept, so that a word in a comment or a message is not taken for code.
std::string code_only(const std::string& text);

/*
 * Runs a command line through popen and collects what it prints, and wraps text in single quotes
 * for use in such a command.
 */
#include "shell_command.h"

#include <array>
#include <cstdio>

std::string run_shell(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return output;
    std::array<char, 4096> buffer;
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
        output.append(buffer.data(), n);
    pclose(pipe);
    while (!output.empty() && output.back() == '\n')
        output.pop_back();
    return output;
}

std::string shell_quoted(const std::string& text) {
    std::string q = "'";
    // A quote inside closes the word, adds an escaped quote and opens it again: a'b becomes
    // 'a'\''b'.
    for (char c : text)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

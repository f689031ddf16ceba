// Running a shell command from a test and quoting a word for the shell.
#pragma once

#include <string>

// The command's standard output without its trailing newlines.
std::string run_shell(const std::string& command);
// text as one shell word, whatever it holds.
std::string shell_quoted(const std::string& text);

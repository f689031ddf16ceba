// One of the built programs run as a user starts it: in a directory, with
// some environment variables changed, its standard output and standard
// error taken apart, within a time limit.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

struct program_run {
    int exit_code = -1;  // -1 when it did not end by itself
    std::string output;  // standard output
    std::string errors;  // standard error
};

// A variable to set, or to unset when it has no value.
using environment_change = std::pair<std::string, std::optional<std::string>>;

program_run run_program(const std::string& program, const std::string& dir,
                        const std::vector<environment_change>& environment,
                        const std::vector<std::string>& arguments = {}, int seconds = 30);

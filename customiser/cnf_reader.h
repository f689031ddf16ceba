// Reading TORV.CNF into the values TORVSET writes. The file has no section
// names: its data fields fill five sections in a fixed order (16 palette
// numbers, 18 attribute numbers, six pairs of key label and mask extension,
// three tool commands, eleven option numbers). A section reads data lines
// while it lacks values and takes every field of each; fields beyond what
// it needs are ignored, and the next section begins on a new data line.
#pragma once

#include <cstdio>

#include "customiser/cnf_settings.h"

enum class cnf_status {
    complete,     // all five sections filled
    ended_early,  // the file ended before that
    read_failed,  // the file could not be read to its end
};

// settings starts all zero; what the file gives is written into it.
cnf_status read_cnf(std::FILE* stream, cnf_settings& settings);

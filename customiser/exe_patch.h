// TORV.EXE on disk: whether a file carries the settings block, and the six
// writes that put TORV.CNF's values into it.
#pragma once

#include "customiser/cnf_settings.h"

// True when the file is long enough and holds the settings signature right
// behind the block.
bool carries_settings_block(const char* path);

enum class patch_result {
    written,
    cannot_open,   // no opening for reading and writing
    write_failed,  // a seek, a write or the closing failed
};

// The six ranges, each one write at its file offset; nothing else changes.
patch_result write_settings_patch(const char* path, const cnf_settings& settings);

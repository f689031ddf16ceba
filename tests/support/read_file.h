// A whole host file as one string, read with one read into a buffer of the
// file's size: the big files the tests compare (TORV.EXE of a sanitizer
// build) cost no more than the copy.
#pragma once

#include <string>

// The file's bytes; empty when it cannot be opened.
std::string read_file(const std::string& path);

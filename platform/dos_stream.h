// The C library's file streams over DOS paths, for the parts of the program
// that read and write files as streams (the split, the customiser). Apart
// so that only they see <cstdio>.
#pragma once

#include <cstdio>

// A file stream over a DOS path; mode as for fopen. nullptr when DOS cannot
// open the file.
std::FILE* dos_stream_open(const char* path, const char* mode);

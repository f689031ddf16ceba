// The streams the program opened over DOS paths: a file one of them reads
// counts as held open, as a handle's does, until its descriptor is closed.
#pragma once

#include "platform/host/dos/linux/host_calls.h"

namespace host::dos {

// A stream the program opened over a DOS path, on descriptor fd.
void note_stream(int fd);
// Whether any stream is remembered (so that the caller can spare itself a
// look at the file when none is).
bool some_stream_open();
// Whether a stream still open holds the file target describes.
bool a_stream_holds(const struct stat& target);
// Every stream forgotten (a new run).
void forget_streams();

}  // namespace host::dos

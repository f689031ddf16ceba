// File streams over DOS handles, for the split and the customiser: binary
// always ("r" as well, as on the host, so that the settings reader sees the
// same bytes), unbuffered, with room for the one character ungetc puts
// back. A short write (a full disk) marks the stream in error.
#include <cstdio>
#include <cstring>

#include "platform/dos.h"
#include "platform/dos_stream.h"

// Serves the C stream calls from a fixed table of slots, each holding a DOS handle and its state.
// dos_stream_open takes a free slot and fclose releases it, after which the same pointer may stand
// for another file. Reads and writes go straight to DOS in chunks, with no buffer between. The one
// pushed-back character lives in the slot, so fread hands it out first, ftell allows for it and
// fseek drops it.
struct FILE {
    uint16_t handle;
    bool open, at_end, failed;
    int pushed_back;  // -1: none
};

namespace {

constexpr int stream_count = 4;
// Keeps each count within the 16 bits DOS takes: 40000 bytes go as 32768 and then 7232.
constexpr uint16_t largest_transfer = 0x8000;
FILE streams[stream_count];

FILE* free_stream() {
    for (FILE& stream : streams) {
        if (!stream.open) return &stream;
    }
    return nullptr;
}

dos_result open_for(const char* path, const char* mode) {
    bool update = std::strchr(mode, '+') != nullptr;
    if (mode[0] == 'w') return dos_create(path, 0);
    if (mode[0] == 'r') return dos_open(path, update ? 2 : 0);
    dos_result opened = dos_open(path, update ? 2 : 1);  // 'a'
    if (opened.carry) return dos_create(path, 0);
    uint32_t position;
    (void)dos_seek(opened.ax, 2, 0, position);
    return opened;
}

uint16_t chunk_of(size_t left) {
    return left > largest_transfer ? largest_transfer : static_cast<uint16_t>(left);
}

}  // namespace

FILE* dos_stream_open(const char* path, const char* mode) {
    if (mode == nullptr || std::strchr("rwa", mode[0]) == nullptr) return nullptr;
    FILE* stream = free_stream();
    if (stream == nullptr) return nullptr;
    dos_result opened = open_for(path, mode);
    // The slot is marked open only once DOS has given a handle, so a failed open leaves it free.
    if (opened.carry) return nullptr;
    *stream = {opened.ax, true, false, false, -1};
    return stream;
}

extern "C" {

int fclose(FILE* stream) {
    stream->open = false;
    return dos_close(stream->handle).carry ? EOF : 0;
}

int fseek(FILE* stream, long offset, int origin) {
    uint32_t position;
    stream->pushed_back = -1;
    stream->at_end = false;
    return dos_seek(stream->handle, static_cast<uint8_t>(origin), offset, position).carry ? -1 : 0;
}

long ftell(FILE* stream) {
    uint32_t position;
    if (dos_seek(stream->handle, 1, 0, position).carry) return -1;
    // DOS has already moved past the pushed-back character: after ten bytes read and one put back,
    // its position is 10 and the answer 9.
    return static_cast<long>(position) - (stream->pushed_back >= 0 ? 1 : 0);
}

size_t fread(void* buffer, size_t size, size_t count, FILE* stream) {
    size_t wanted = size * count, got = 0;
    auto* bytes = static_cast<uint8_t*>(buffer);
    if (wanted > 0 && stream->pushed_back >= 0) {
        bytes[got++] = static_cast<uint8_t>(stream->pushed_back);
        stream->pushed_back = -1;
    }
    while (got < wanted) {
        dos_result r = dos_read(stream->handle, bytes + got, chunk_of(wanted - got));
        if (r.carry) stream->failed = true;
        if (r.carry || r.ax == 0) {
            // No bytes and no carry is the end of the file; a short but nonzero read just goes
            // round again.
            stream->at_end = !r.carry;
            break;
        }
        got += r.ax;
    }
    // Only whole items count: 10 bytes of size 4 give 2. The test for zero keeps the division from
    // faulting.
    return size == 0 ? 0 : got / size;
}

size_t fwrite(const void* buffer, size_t size, size_t count, FILE* stream) {
    size_t wanted = size * count, put = 0;
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    while (put < wanted) {
        uint16_t chunk = chunk_of(wanted - put);
        dos_result r = dos_write(stream->handle, bytes + put, chunk);
        if (r.carry || r.ax < chunk) stream->failed = true;
        if (r.carry) break;
        // What DOS did take is counted before a short write ends the loop.
        put += r.ax;
        if (r.ax < chunk) break;
    }
    return size == 0 ? 0 : put / size;
}

int getc(FILE* stream) {
    uint8_t byte;
    return fread(&byte, 1, 1, stream) == 1 ? byte : EOF;
}

int ungetc(int character, FILE* stream) {
    if (character == EOF || stream->pushed_back >= 0) return EOF;
    stream->pushed_back = character & 0xFF;
    stream->at_end = false;
    return character;
}

// Nothing is buffered: every write has gone to DOS.
int fflush(FILE*) {
    return 0;
}

int ferror(FILE* stream) {
    return stream->failed ? 1 : 0;
}

int feof(FILE* stream) {
    return stream->at_end ? 1 : 0;
}

}  // extern "C"

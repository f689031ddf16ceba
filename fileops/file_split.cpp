// The split's piece loop. The source is read through a 16,384-byte buffer;
// each pass takes one chunk of it (up to the end of the piece or of the
// buffer) and writes it to the current piece. Both files are DOS streams,
// so a piece counts as written only once its close has put the data on the
// disk.
#include <cstdlib>
#include <cstring>

#include "core/core_state.h"
#include "errors/error_codes.h"
#include "fileops/file_split.h"
#include "panel/file_list.h"
#include "panel/find_file.h"
#include "panel/layout.h"
#include "platform/dos.h"
#include "platform/dos_stream.h"
#include "screen/video.h"
#include "settings/settings_block.h"

namespace {

constexpr uint32_t work_buffer_size = 16384;
constexpr uint8_t read_only_access = 0;
constexpr int last_piece = split_piece_count - 1;
// opt_eol_char picks the end-of-line byte from this text: 0 CR, 1 LF.
constexpr char end_of_line_bytes[] = "\r\n";

struct split_run {
    std::FILE* source;
    std::FILE* piece;
    uint8_t* buffer;
    char* piece_path;
    uint32_t count;  // N: lines or bytes a piece
    int by_size;
    uint8_t end_of_line;
    uint16_t date, time;  // the source's stamp, for every piece
    int piece_number;     // i
    uint32_t in_piece;    // j: lines or bytes in the current piece
    uint32_t valid;       // bytes in the buffer
    uint32_t position;    // p
    bool need_read, new_piece, source_ended, done;
};

void source_stamp(const char* source_name, split_run& run) {
    dos_find_record record;
    if (!find_file(source_name, record)) return;
    run.date = record.date;
    run.time = record.time;
}

void close_source(split_run& run) {
    if (run.source == nullptr) return;
    std::fclose(run.source);
    run.source = nullptr;
}

void stamp_piece(const split_run& run) {
    dos_result opened = dos_open(run.piece_path, read_only_access);
    if (opened.carry) return;
    (void)dos_set_file_time(opened.ax, run.time, run.date);
    (void)dos_close(opened.ax);
}

// A close that fails left data off the disk: that piece was not written.
// A piece cut short by a failed write keeps what it holds and the time it
// was written: only a whole piece carries the source's stamp.
void close_piece(split_run& run) {
    if (run.piece == nullptr) return;
    int closed = std::fclose(run.piece);
    run.piece = nullptr;
    if (closed != 0) {
        if (error_code == no_error) error_code = error::write_error;
        return;
    }
    if (error_code == no_error) stamp_piece(run);
}

void finish_pieces(split_run& run) {
    close_piece(run);
    close_source(run);
    run.done = true;
}

void fill_buffer(split_run& run) {
    size_t got = std::fread(run.buffer, 1, work_buffer_size, run.source);
    if (got < work_buffer_size) {
        if (std::feof(run.source) != 0) {
            run.source_ended = true;
        } else {
            error_code = error::open_or_write;
        }
        close_source(run);
    }
    run.valid = static_cast<uint32_t>(got);
    run.position = 0;
}

// Moves p to the end of this pass's chunk and counts what it holds.
void take_chunk(split_run& run) {
    if (run.by_size != 0) {
        uint32_t left = run.valid - run.position;
        uint32_t room = run.count - run.in_piece;
        uint32_t length = left < room ? left : room;
        run.position += length;
        run.in_piece += length;
        return;
    }
    while (run.position < run.valid && run.in_piece < run.count) {
        if (run.buffer[run.position] == run.end_of_line) ++run.in_piece;
        ++run.position;
    }
}

void open_piece(split_run& run) {
    make_piece_name(run.piece_path, run.piece_number);
    if (error_code != no_error) return;
    run.piece = dos_stream_open(run.piece_path, "wb");
    if (run.piece == nullptr) {
        error_code = error::write_error;
        return;
    }
    show_message("Making split file ", run.piece_path);
}

void after_full_piece(split_run& run) {
    if (run.position == run.valid) {
        if (run.source_ended) {
            finish_pieces(run);
        } else {
            run.need_read = true;
        }
    } else {
        run.need_read = false;
    }
    run.in_piece = 0;
    if (run.piece_number == last_piece) {
        // Everything that follows goes into the last piece.
        run.new_piece = false;
    } else if (!run.done) {
        close_piece(run);
        run.new_piece = true;
        ++run.piece_number;
    }
}

void piece_pass(split_run& run) {
    if (run.need_read) fill_buffer(run);
    uint32_t chunk_start = run.position;
    take_chunk(run);
    uint32_t length = run.position - chunk_start;
    if (run.new_piece && error_code == no_error) open_piece(run);
    if (error_code != no_error) {
        run.done = true;
        return;
    }
    if (std::fwrite(run.buffer + chunk_start, 1, length, run.piece) < length) {
        error_code = error::write_error;
        close_piece(run);
        run.done = true;
        return;
    }
    if (run.in_piece == run.count) {
        after_full_piece(run);
    } else if (run.source_ended) {
        finish_pieces(run);
    } else {
        run.need_read = true;
        run.new_piece = false;
    }
}

}  // namespace

void split_file(const char* source_name, char* piece_path, uint32_t count, int by_size) {
    split_run run = {};
    run.piece_path = piece_path;
    run.count = count;
    run.by_size = by_size;
    run.end_of_line = static_cast<uint8_t>(end_of_line_bytes[settings_block.opt_eol_char != 0 ? 1 : 0]);
    run.need_read = true;
    run.new_piece = true;
    source_stamp(source_name, run);

    run.source = dos_stream_open(source_name, "rb");
    if (run.source == nullptr) error_code = error::drive_or_name;
    if (error_code == no_error) {
        run.buffer = static_cast<uint8_t*>(std::malloc(work_buffer_size));
        if (run.buffer == nullptr) error_code = error::insufficient_memory;
    }
    while (error_code == no_error && !run.done)
        piece_pass(run);

    std::free(run.buffer);
    if (run.piece != nullptr) std::fclose(run.piece);
    close_source(run);
}

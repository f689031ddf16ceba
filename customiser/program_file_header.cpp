#include "customiser/program_file_header.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/dos.h"
#include "platform/dos_stream.h"

namespace {

// Where the fields that give a file's extent stand, in the 32-bit and the
// 64-bit form of the header (little-endian, as the settings block is).
struct header_form {
    uint8_t file_class;  // the byte after the magic number
    uint16_t header_size;
    std::size_t address_size;
    std::size_t segment_table_at;    // file offset of the segment table
    std::size_t section_table_at;    // file offset of the section table
    std::size_t table_sizes_at;      // header size, then entry size and count of each table
    uint16_t segment_entry_minimum;  // bytes of a segment entry
    std::size_t segment_offset_at;   // in a segment entry: its file offset
    std::size_t segment_length_at;   // and its length in the file
};

constexpr header_form forms[] = {
    {1, 52, 4, 28, 32, 40, 32, 4, 16},
    {2, 64, 8, 32, 40, 52, 56, 8, 32},
};

constexpr unsigned char magic[] = {0x7F, 'E', 'L', 'F'};
constexpr std::size_t class_at = 4;
constexpr std::size_t byte_order_at = 5;
constexpr uint8_t little_endian = 1;
constexpr std::size_t longest_header = 64;

uint64_t number_at(const unsigned char* bytes, std::size_t size) {
    uint64_t value = 0;
    for (std::size_t i = size; i > 0; --i)
        value = (value << 8) | bytes[i - 1];
    return value;
}

// True when count entries of entry_size bytes from offset lie in the file.
bool lies_within(uint64_t offset, uint64_t count, uint64_t entry_size, uint64_t file_length) {
    return offset <= file_length && count * entry_size <= file_length - offset;
}

bool read_at(std::FILE* file, uint64_t offset, unsigned char* bytes, std::size_t count) {
    return std::fseek(file, static_cast<long>(offset), SEEK_SET) == 0 &&
           std::fread(bytes, 1, count, file) == count;
}

const header_form* form_of(const unsigned char* header) {
    if (std::memcmp(header, magic, sizeof magic) != 0 || header[byte_order_at] != little_endian)
        return nullptr;
    for (const header_form& form : forms) {
        if (header[class_at] == form.file_class) return &form;
    }
    return nullptr;
}

bool segments_within(std::FILE* file, const header_form& form, uint64_t table, uint64_t count,
                     uint64_t entry_size, uint64_t file_length) {
    unsigned char entry[longest_header];
    for (uint64_t i = 0; i < count; ++i) {
        if (!read_at(file, table + i * entry_size, entry, form.segment_entry_minimum)) return false;
        uint64_t offset = number_at(entry + form.segment_offset_at, form.address_size);
        uint64_t length = number_at(entry + form.segment_length_at, form.address_size);
        if (!lies_within(offset, 1, length, file_length)) return false;
    }
    return true;
}

bool header_fits(std::FILE* file, uint64_t file_length) {
    unsigned char header[longest_header];
    if (file_length < sizeof header || !read_at(file, 0, header, sizeof header)) return false;
    const header_form* form = form_of(header);
    if (form == nullptr) return false;
    const unsigned char* sizes = header + form->table_sizes_at;
    uint64_t segment_table = number_at(header + form->segment_table_at, form->address_size);
    uint64_t section_table = number_at(header + form->section_table_at, form->address_size);
    uint64_t segment_entry = number_at(sizes + 2, 2);
    uint64_t segments = number_at(sizes + 4, 2);
    uint64_t section_entry = number_at(sizes + 6, 2);
    uint64_t sections = number_at(sizes + 8, 2);
    return number_at(sizes, 2) == form->header_size && segments > 0 &&
           segment_entry >= form->segment_entry_minimum &&
           lies_within(segment_table, segments, segment_entry, file_length) &&
           lies_within(section_table, sections, section_entry, file_length) &&
           segments_within(file, *form, segment_table, segments, segment_entry, file_length);
}

// A DOS program file: "MZ", then the load image's length in 512-byte pages,
// the last one holding the given count of bytes (0: all of them). The
// image, header included, must lie within the file, and the header within
// the image.
constexpr std::size_t dos_header_fields = 10;
constexpr uint64_t dos_page = 512;

bool dos_header_fits(std::FILE* file, uint64_t file_length) {
    unsigned char header[dos_header_fields];
    if (file_length < sizeof header || !read_at(file, 0, header, sizeof header)) return false;
    if (header[0] != 'M' || header[1] != 'Z') return false;
    uint64_t last_page_bytes = number_at(header + 2, 2);
    uint64_t pages = number_at(header + 4, 2);
    uint64_t header_size = number_at(header + 8, 2) * 16;
    if (pages == 0 || last_page_bytes >= dos_page) return false;
    uint64_t image = pages * dos_page - (last_page_bytes != 0 ? dos_page - last_page_bytes : 0);
    return header_size <= image && image <= file_length;
}

}  // namespace

bool is_whole_program_file(const char* path) {
    std::FILE* file = dos_stream_open(path, "rb");
    if (file == nullptr) return false;
    bool whole = false;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        long length = std::ftell(file);
        whole = length >= 0 && (header_fits(file, static_cast<uint64_t>(length)) ||
                                dos_header_fits(file, static_cast<uint64_t>(length)));
    }
    std::fclose(file);
    return whole;
}

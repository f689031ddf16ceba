/*
 * Overwrites six ranges of the settings block inside an executable file and can tell beforehand
 * whether the file carries that block. The offsets are fixed at compile time from the block's
 * layout, so the structure and the file must agree. write_settings_patch does not look at the
 * signature itself; carries_settings_block is the separate test for it.
 */
#include "customiser/exe_patch.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/dos.h"
#include "platform/dos_stream.h"

namespace {

constexpr uint32_t file_offset_of(size_t block_offset) {
    return settings_block_file_offset + static_cast<uint32_t>(block_offset);
}

// The three tool slots and the option words are written as runs.
static_assert(offsetof(settings_block_layout, tool_editor) ==
              offsetof(settings_block_layout, tool_viewer) + cnf_tool_size);
static_assert(offsetof(settings_block_layout, tool_binary_editor) ==
              offsetof(settings_block_layout, tool_editor) + cnf_tool_size);
static_assert(offsetof(settings_block_layout, opt_kilo_1024) ==
              offsetof(settings_block_layout, opt_verify_copy) + 2 * (cnf_option_count - 1));

constexpr uint32_t palette_offset = file_offset_of(offsetof(settings_block_layout, palette));
constexpr uint32_t attributes_offset = file_offset_of(offsetof(settings_block_layout, attr_file));
constexpr uint32_t labels_offset =
    file_offset_of(offsetof(settings_block_layout, key_labels) + cnf_first_label * cnf_label_size);
// Starts one slot in, so mask slot 0 keeps what the file has.
constexpr uint32_t masks_offset =
    file_offset_of(offsetof(settings_block_layout, mask_ext) + cnf_first_mask * cnf_mask_size);
constexpr uint32_t tools_offset = file_offset_of(offsetof(settings_block_layout, tool_viewer));
constexpr uint32_t options_offset = file_offset_of(offsetof(settings_block_layout, opt_verify_copy));

// Words go into the file little-endian, as the block holds them.
void put_words(const uint16_t* words, int count, uint8_t* bytes) {
    for (int i = 0; i < count; ++i) {
        // Low byte first: 1234h becomes 34h, 12h, whatever the byte order of the machine running
        // this.
        bytes[2 * i] = static_cast<uint8_t>(words[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<uint8_t>(words[i] >> 8);
    }
}

bool write_at(std::FILE* file, uint32_t offset, const void* bytes, size_t count) {
    // Each write seeks from the start of the file, so the ranges do not depend on one another's
    // order.
    return std::fseek(file, static_cast<long>(offset), SEEK_SET) == 0 &&
           std::fwrite(bytes, 1, count, file) == count;
}

bool write_ranges(std::FILE* file, const cnf_settings& settings) {
    uint8_t attributes[2 * cnf_attribute_count];
    uint8_t options[2 * cnf_option_count];
    put_words(settings.attributes, cnf_attribute_count, attributes);
    put_words(settings.options, cnf_option_count, options);
    // The chain stops at the first failure, and ranges written before it stay changed. The flush
    // makes errors of buffered writes show up here.
    return write_at(file, palette_offset, settings.palette, sizeof settings.palette) &&
           write_at(file, attributes_offset, attributes, sizeof attributes) &&
           write_at(file, labels_offset, settings.key_labels, sizeof settings.key_labels) &&
           write_at(file, masks_offset, settings.mask_ext, sizeof settings.mask_ext) &&
           write_at(file, tools_offset, settings.tools, sizeof settings.tools) &&
           write_at(file, options_offset, options, sizeof options) && std::fflush(file) == 0;
}

}  // namespace

bool carries_settings_block(const char* path) {
    std::FILE* file = dos_stream_open(path, "rb");
    if (file == nullptr) return false;
    char signature[settings_signature_size];
    // A file too short for the signature fails the read and counts as not carrying it. The
    // comparison covers the full size, since the bytes read have no NUL added.
    bool found = std::fseek(file, static_cast<long>(settings_signature_file_offset), SEEK_SET) == 0 &&
                 std::fread(signature, 1, sizeof signature, file) == sizeof signature &&
                 std::memcmp(signature, settings_signature, sizeof signature) == 0;
    std::fclose(file);
    return found;
}

patch_result write_settings_patch(const char* path, const cnf_settings& settings) {
    // This mode needs an existing file and keeps its contents, where a "w" mode would empty it.
    std::FILE* file = dos_stream_open(path, "r+b");
    if (file == nullptr) return patch_result::cannot_open;
    bool written = write_ranges(file, settings);
    // Closing writes what is still buffered, so it can fail as well.
    bool closed = std::fclose(file) == 0;
    // The close has already been done by now, whether or not the writing succeeded; both must
    // succeed for the patch to count as written.
    return written && closed ? patch_result::written : patch_result::write_failed;
}

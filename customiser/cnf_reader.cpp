/*
 * Fills the settings from a stream by walking a table of sections, each with a field count and a
 * function that stores one field. read_cnf pulls data lines through next_data_line and hands their
 * fields to the current section until it is full. Position alone decides where a value goes, so
 * one left out shifts those after it within the section.
 */
#include "customiser/cnf_reader.h"

#include "customiser/cnf_line.h"
#include "customiser/cnf_values.h"

namespace {

// Field index in its section, and the settings it goes to.
using store_field = void (*)(const char* field, int index, cnf_settings& settings);

struct section {
    int fields;
    store_field store;
};

void store_palette(const char* field, int index, cnf_settings& settings) {
    settings.palette[index] = static_cast<uint8_t>(cnf_number(field, 8));
}

void store_attribute(const char* field, int index, cnf_settings& settings) {
    settings.attributes[index] = cnf_number(field, 16);
}

// Label and extension alternate: pair k is label 6 + k and mask slot 1 + k.
void store_label_or_mask(const char* field, int index, cnf_settings& settings) {
    // Field 5 gives pair 2 and is odd, so it goes to mask_ext[2]; field 4 is that pair's label.
    int pair = index / 2;
    if (index % 2 == 0) {
        cnf_text(field, settings.key_labels[pair], cnf_label_size);
    } else {
        cnf_text(field, settings.mask_ext[pair], cnf_mask_size);
    }
}

void store_tool(const char* field, int index, cnf_settings& settings) {
    cnf_text(field, settings.tools[index], cnf_tool_size);
}

void store_option(const char* field, int index, cnf_settings& settings) {
    settings.options[index] = cnf_number(field, 16);
}

// The order of the entries is the order of the sections in the file.
constexpr section sections[] = {
    {cnf_palette_count, store_palette},
    {cnf_attribute_count, store_attribute},
    {cnf_label_count + cnf_mask_count, store_label_or_mask},
    {cnf_tool_count, store_tool},
    {cnf_option_count, store_option},
};

// The next data line, split into fields; false at the end of the file.
bool next_data_line(std::FILE* stream, char (&line)[cnf_line_size], char* (&fields)[cnf_max_fields],
                    int& count) {
    while (read_cnf_line(stream, line)) {
        if (is_cnf_data_line(line)) {
            count = split_cnf_fields(line, fields);
            return true;
        }
    }
    return false;
}

}  // namespace

cnf_status read_cnf(std::FILE* stream, cnf_settings& settings) {
    char line[cnf_line_size];
    // The fields point into line, so they must be stored before the next line is read over them.
    char* fields[cnf_max_fields];
    for (const section& s : sections) {
        int filled = 0;
        while (filled < s.fields) {
            int count = 0;
            if (!next_data_line(stream, line, fields, count))
                return std::ferror(stream) ? cnf_status::read_failed : cnf_status::ended_early;
            // The second test keeps the index inside the section's array when a line has too many
            // fields.
            for (int i = 0; i < count && filled < s.fields; ++i)
                s.store(fields[i], filled++, settings);
        }
    }
    return cnf_status::complete;
}

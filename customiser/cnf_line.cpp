#include "customiser/cnf_line.h"

#include "customiser/shift_jis.h"

namespace {

constexpr int end_of_file_mark = 0x1A;

// Steps over one character, both bytes of a double-byte one (but never over
// the terminating NUL).
char* next_character(char* p) {
    if (is_shift_jis_lead_byte(*p) && p[1] != '\0') return p + 2;
    return p + 1;
}

}  // namespace

bool read_cnf_line(std::FILE* stream, char (&line)[cnf_line_size]) {
    int length = 0;
    bool got_line_end = false;
    while (length < cnf_line_size - 1) {
        int c = std::getc(stream);
        if (c == EOF) break;
        if (c == end_of_file_mark) {
            std::ungetc(c, stream);  // the end stays the end for the next read
            break;
        }
        if (c == '\r') {
            int next = std::getc(stream);
            if (next == '\n') {
                got_line_end = true;
                break;
            }
            if (next != EOF) std::ungetc(next, stream);
        } else if (c == '\n') {
            got_line_end = true;
            break;
        }
        line[length++] = static_cast<char>(c);
    }
    line[length] = '\0';
    return length > 0 || got_line_end;
}

bool is_cnf_data_line(const char* line) {
    return line[0] != '\0' && line[0] != ';';
}

int split_cnf_fields(char* line, char* (&fields)[cnf_max_fields]) {
    int count = 0;
    char* field = line;
    char* p = line;
    for (;;) {
        if (*p == '\0' || *p == ';') {
            // Text after the last comma is a field; nothing after it is none.
            if (p != field && count < cnf_max_fields) fields[count++] = field;
            *p = '\0';
            return count;
        }
        if (*p == ',') {
            *p = '\0';
            if (count < cnf_max_fields) fields[count++] = field;
            field = p + 1;
            ++p;
            continue;
        }
        p = next_character(p);
    }
}

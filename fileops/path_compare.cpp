#include "fileops/path_compare.h"

#include <cstring>

#include "panel/paths.h"

namespace {

// The length of the component starting at text[i], double-byte aware.
int component_length(const char* text, int i) {
    int n = 0;
    while (text[i + n] != '\0' && text[i + n] != '\\')
        n += character_length(text, i + n);
    return n;
}

}  // namespace

bool normalize_path(const char* text, char* out, int size) {
    if (text[0] == '\0' || text[1] != ':' || size < 3) return false;
    out[0] = text[0];
    out[1] = ':';
    int used = 2;
    // Where each kept component's backslash stands, for "..".
    int starts[full_path_size / 2];
    int depth = 0;
    int i = 2;
    while (text[i] != '\0') {
        if (text[i] == '\\') {
            ++i;
            continue;
        }
        int n = component_length(text, i);
        bool dot = n == 1 && text[i] == '.';
        bool dot_dot = n == 2 && text[i] == '.' && text[i + 1] == '.';
        if (dot_dot) {
            if (depth > 0) used = starts[--depth];
        } else if (!dot) {
            if (used + 1 + n >= size) return false;
            starts[depth++] = used;
            out[used++] = '\\';
            std::memcpy(out + used, text + i, static_cast<size_t>(n));
            used += n;
        }
        i += n;
    }
    out[used] = '\0';
    return true;
}

int relation_of(const char* dir, const char* other) {
    char a[full_path_size];
    char b[full_path_size];
    if (!normalize_path(dir, a, sizeof a) || !normalize_path(other, b, sizeof b)) return path_relation::apart;
    int n = static_cast<int>(std::strlen(a));
    if (std::strncmp(a, b, static_cast<size_t>(n)) != 0) return path_relation::apart;
    // a must end where a character of b ends: a lead byte at a's end may be
    // the first half of a character of b whose second byte is 5Ch.
    int at = 0;
    while (at < n)
        at += character_length(b, at);
    if (at != n) return path_relation::apart;
    if (b[n] == '\0') return path_relation::same;
    return b[n] == '\\' ? path_relation::inside : path_relation::apart;
}

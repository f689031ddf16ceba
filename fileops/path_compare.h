// Whether two qualified directory texts name the same directory, or one
// lies inside the other, with "." and ".." taken as DOS takes them.
#pragma once

namespace path_relation {
constexpr int apart = 0;
constexpr int same = 1;
constexpr int inside = 2;  // other lies below dir
}  // namespace path_relation

int relation_of(const char* dir, const char* other);
// text ("X:\A\.\B\..\C") as "X:" followed by each component as "\NAME",
// "." dropped and ".." taking the one before it away (never past the root);
// a root is "X:" alone. false when text is not a full path or out (size
// bytes) cannot hold it.
bool normalize_path(const char* text, char* out, int size);

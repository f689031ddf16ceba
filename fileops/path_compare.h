// Whether two qualified directory texts name the same directory, or one
// lies inside the other, with "." and ".." taken as DOS takes them.
#pragma once

namespace path_relation {
constexpr int apart = 0;
constexpr int same = 1;
constexpr int inside = 2;  // other lies below dir
}  // namespace path_relation

int relation_of(const char* dir, const char* other);

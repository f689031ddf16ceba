// Whether a destination names the source directory or lies inside it, with
// "." and ".." as DOS takes them and double-byte names kept whole.
#include <gtest/gtest.h>

#include "fileops/path_compare.h"

namespace {

TEST(path_relation, same_inside_or_apart) {
    struct relation_case {
        const char* dir;
        const char* other;
        int relation;
    };
    const relation_case cases[] = {
        {"C:\\SRC", "C:\\SRC", path_relation::same},
        {"C:\\SRC", "C:\\SRC\\.", path_relation::same},
        {"C:\\SRC", "C:\\DST\\..\\SRC", path_relation::same},
        {"C:\\SRC", "C:\\SRC\\SUB\\..", path_relation::same},
        {"C:\\", "C:\\..\\..", path_relation::same},  // ".." never leaves the root
        {"C:\\SRC", "C:\\SRC\\SUB", path_relation::inside},
        {"C:\\SRC", "C:\\SRC\\SUB\\..\\X", path_relation::inside},
        {"C:", "C:\\ANY", path_relation::inside},
        {"C:\\SRC", "C:\\SRC2", path_relation::apart},
        {"C:\\SRC", "D:\\SRC", path_relation::apart},
        {"C:\\SRC\\SUB", "C:\\SRC", path_relation::apart},
        // A double-byte character whose second byte is 5Ch is no backslash.
        {"C:\\A\x83", "C:\\A\x83\x5C", path_relation::apart},
        {"C:\\A\x83\x5C", "C:\\A\x83\x5C\\B", path_relation::inside},
        {"SRC", "SRC", path_relation::apart},  // not a full directory text
    };
    for (const relation_case& k : cases)
        EXPECT_EQ(relation_of(k.dir, k.other), k.relation) << k.dir << " / " << k.other;
}

}  // namespace

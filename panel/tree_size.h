// The size of a directory tree: every file of it in whole clusters, and
// the clusters its directories fill.
#pragma once

#include <cstdint>

// Owned here: the clusters counted so far. The caller sets where the count
// starts (1 for a directory's own entry, 0 for a drive's root).
extern uint64_t tree_clusters;

// Walks the tree below path (a buffer of full_path_size bytes, given back
// as it came) with disk_query's cluster size; the bytes those clusters
// hold. Escape or a failing medium stop the walk with their code in
// error_code.
uint64_t dir_tree_bytes(char* path);

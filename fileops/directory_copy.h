// Making every missing level of a directory path, the tree copy, and the
// notes they leave on the message row.
#pragma once

#include "fileops/copy_outcome.h"

// 1 when the last level was made now, 3 when it existed already, -1 with
// error_code set. path is absolute, without a trailing backslash; it is cut
// at each backslash in turn and given back as it was.
int make_dir_path(char* path);
// Copies the tree below source_path into dest_path (buffers of
// source_dir_size and 80 bytes, extended during the walk and given back as
// they were); failures in error_code.
void copy_tree(char* source_path, char* dest_path);
// made not 0: "Directory " text " is Made."; 0: "Directory Copy Success".
void show_dir_message(const char* text, int made);

// The tree-copy branch of the copy command: the cursor entry, a drive or a
// directory, into a typed destination. source_dir is the command's
// source buffer (the panel's directory).
copy_outcome dircopy_branch(char* source_dir);

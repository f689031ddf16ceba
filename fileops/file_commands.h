// The file commands the key table starts.
#pragma once

// Variant 1 copy, 2 make-dir copy.
void copy_command(int variant);
void delete_command();
void rename_command();
void make_dir_command();
// binary 0 text (F1), 1 binary (F2).
void catenate_command(int binary);
// by_size 0 by lines (F3), 1 by kilobytes (F4).
void split_command(int by_size);

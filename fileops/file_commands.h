// The file commands the key table starts.
#pragma once

namespace copy_variant {
constexpr int plain = 1;
constexpr int make_dir = 2;
}  // namespace copy_variant
void copy_command(int variant);
void delete_command();
void rename_command();
void make_dir_command();
namespace catenate_mode {
constexpr int text = 0;    // F1: a final 1Ah of each part is dropped
constexpr int binary = 1;  // F2: every byte kept
}  // namespace catenate_mode
void catenate_command(int binary);
namespace split_mode {
constexpr int by_lines = 0;      // F3
constexpr int by_kilobytes = 1;  // F4
}  // namespace split_mode
void split_command(int by_size);

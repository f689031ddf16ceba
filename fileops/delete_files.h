// Deleting files of the panel's directory: the one under the cursor, or the
// marked ones after one question. The catenation offers the latter too.
#pragma once

// Deletes every marked file, in table order, after one question; with
// enter_confirms not 0 Enter answers yes. Ends with show_error and
// redraw_level 2.
void delete_marked(int enter_confirms);
// 0 when the entry's file was deleted, -1 when not: error_code "Abnormal
// Attribute" for a file other than plain or archive, a critical code, or
// unchanged when DOS simply refused.
int delete_entry_file(int entry_index);

// The panel's drive and directory, and the text routines every command
// builds its paths with. Searches for a backslash or a dot step over
// double-byte characters, so that a second byte of 5Ch or 2Eh is never
// taken for a backslash or a dot.
// Owns the panel's drive and directory (changed only by commit_resolved)
// and the last resolve_path result.
#pragma once

#include <cstdint>

#include "screen/double_byte_text.h"

extern char current_drive[4];  // "C:"
extern char current_path[66];  // "\" or "\DIR\SUB", never a trailing backslash
extern char resolved_drive[4];
extern char resolved_path[66];

constexpr int full_path_size = 80;
// last_component's output: 12 characters and the NUL.
constexpr int component_size = 13;

// The routines that write into a buffer take its size. A text that would
// not fit leaves the buffer as it was and sets error_code to "Drive or Name
// Error": a cut path would name something else.
// At most max_chars characters of source, up to stop or its end, then a
// NUL: the one bounded copy of texts and entry fields.
void copy_text(char* dest, const char* source, int max_chars, char stop = '\0');

// Appends text when all of it fits size with the NUL: 1; else 0, dest as
// it was and error_code "Drive or Name Error".
int append_text(char* dest, const char* text, int size = full_path_size);

// dir, a backslash unless it ends with one, then name (none when it is
// empty): the one join of a directory and a name. 0 with error_code "Drive
// or Name Error" when it would not fit; out may not be dir.
int join_path(char* out, const char* dir, const char* name, int size = full_path_size);

int ends_with_backslash(const char* text);
void append_backslash(char* text, int size = full_path_size);
void strip_backslash(char* text);
// The search text for every entry of directory path: "\*.*" after it, or
// "*.*" after a root's backslash.
bool append_search_text(char* path, int size = full_path_size);
void append_entry_name(char* dest, int index, int size = full_path_size);
void copy_entry_name(char* dest, int index, int size = full_path_size);
// name becomes at most 8 bytes, ext (4 bytes) at most 3.
void split_name_ext(char* name, char* ext);
// The bytes of text's longest start of whole characters that fits room
// cells (a double-byte character takes two).
int fitting_bytes(const char* text, int room);
// out holds component_size bytes.
int last_component(const char* path, char* out);
void cut_last_component(char* path);
void current_dir_text(char* dest, int size = full_path_size);
void set_drive(const char* text);
int change_dir(const char* path);
int resolve_path(char* text);
void commit_resolved();
void reread_current_dir();
int drive_ready(char letter, uint8_t* scratch);
// What a path names: nothing, a directory (a drive's root too) or a file.
enum class path_is : uint8_t { nothing = 0, directory = 1, file = 3 };
// What dir, with name joined to it when name is not empty, names.
path_is path_kind(const char* dir, const char* name);
int parent_is_directory(const char* path);
int same_path_error(const char* a, const char* b);

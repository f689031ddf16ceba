// The panel's drive and directory, and the text routines every command
// builds its paths with. Searches for a backslash or a dot step over
// double-byte characters.
#pragma once

#include <cstdint>

extern char current_drive[4];  // "C:"
extern char current_path[66];  // "\" or "\DIR\SUB", never a trailing backslash
extern char resolved_drive[4];
extern char resolved_path[66];

constexpr int full_path_size = 80;

int ends_with_backslash(const char* text);
void append_backslash(char* text);
void strip_backslash(char* text);
void append_entry_name(char* dest, int index);
void copy_entry_name(char* dest, int index);
void split_name_ext(char* name, char* ext);
int last_component(const char* path, char* out);
void cut_last_component(char* path);
void current_dir_text(char* dest);
void set_drive(const char* text);
int change_dir(const char* path);
int resolve_path(char* text);
void commit_resolved();
void reread_current_dir();
int drive_ready(char letter, uint8_t* scratch);
int path_kind(const char* dir, const char* name);
int parent_is_directory(const char* path);
int same_path_error(const char* a, const char* b);

// Commands the key table already names but that are not built yet: each
// does nothing until its own code replaces it here. This file is the one
// place where they are wired in; delete a definition when its command lands.
#include "fileops/file_commands.h"

// File commands.
void delete_command() {}
void rename_command() {}
void make_dir_command() {}
void catenate_command(int) {}
void split_command(int) {}

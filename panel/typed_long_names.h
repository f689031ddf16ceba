// Long names typed at a prompt. Where DOS has long names, a typed path
// whose components are no 8.3 names is turned into the 8.3 path DOS gives
// for it, and a last component that is not there yet (a directory to
// make) stays as typed, so that it is made under that name. Where DOS has
// none, the text goes on as typed, as it always did.
#pragma once

#include "platform/dos.h"

// Whether name (not empty) is no 8.3 name: more than eight characters before the dot
// or three after it, a second dot, or a character that 8.3 names do not
// hold (a blank among them). Wild cards are 8.3 characters here: a
// pattern is DOS's business.
bool is_long_component(const char* name);

// text, a path with its drive in a buffer of size bytes, made of 8.3
// names where DOS knows it by them. A last component that is long and
// not there yet is kept as typed in kept (long_name_size bytes) and stays
// at the end of text; true then.
constexpr int long_name_size = 256;
bool shorten_typed_path(char* text, int size, char* kept);

// Whether DOS answers long-name services for the drive of path.
bool long_names_on(const char* path);

// After the path was resolved (and upper-cased): its last component in
// the case that was typed.
void restore_typed_name(char* path, const char* kept);

// Creates (or cuts to length 0) the file path names, under its last
// component as typed where that is a long name and DOS has long names;
// as 3Ch does otherwise. ax the handle. made (short_path_size bytes) gets
// the 8.3 path of a file made long, empty otherwise: the services that
// open or change the file later know no long names.
dos_result create_file_as_typed(const char* path, char* made);

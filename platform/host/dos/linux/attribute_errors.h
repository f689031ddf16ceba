// What the failures of extended attribute calls mean for the attributes
// DOS keeps in them.
#pragma once

namespace host::dos {

// Why the read of an extended attribute that has just failed found no
// value: there, a value is stored (one too long to read); answered, the
// answer is the file's own (no value, no support for extended attributes,
// or too long), not a failing disk's.
struct unread_attribute {
    bool there;
    bool answered;
};
unread_attribute why_unread();

// The read relative to a directory that has just failed is a call this
// kernel does not know, or one that a sandbox refuses because it does not
// know it: the attribute is then read by path.
bool call_unknown_here();

// A store that failed with error because the file system keeps no extended
// attributes or refuses them: DOS still has the attributes the mode shows.
bool store_refused(int error);

}  // namespace host::dos

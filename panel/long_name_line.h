// The real name of the entry under the bar, on the message row, where DOS
// knows long names and that name is not what the entry's 8.3 name says (an
// alias, or a name in another case). A command's message takes the row;
// the next drawing of the bar brings the name back. Where DOS has no long
// names, or the name is plain, the row is left as it is.
#pragma once

// Shows the long name of entry index, or takes away the one shown for the
// entry before.
void show_long_name(int index);
// Before a command writes on the message row: a long name standing there
// is blanked, so that no part of it reads as part of the message.
void clear_long_name();
// The message row has been blanked or written over by another.
void long_name_overwritten();
// While a command works through files, the message row is its notes': the
// bar moves over each file without asking DOS for a long name that the
// next note would write over at once. held false gives the row back.
void hold_long_names(bool held);

// The commands that move the panel to another directory or drive, and the
// typed wild card.
#pragma once

// Enter on a directory, "..", "." or a drive entry.
void enter_entry();
// The panel's directory one level up; the next read puts the bar on the
// directory left. Sets no redraw level.
void go_parent();
void parent_key();
void root_key();
void current_change();
void wild_card_input();

// The commands that move the panel to another directory or drive, and the
// typed wild card.
#pragma once

void parent_key();
void root_key();
void current_change();
void wild_card_input();

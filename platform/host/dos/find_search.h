// The state of find first and next.
#pragma once

namespace host::dos {

// Drops every open search and puts the disk transfer area back at its
// default place.
void forget_searches();

}  // namespace host::dos

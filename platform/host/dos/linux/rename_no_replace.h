// A host rename that never overwrites.
#pragma once

#include <string>

namespace host::dos {

// Moves from to to without replacing: a host file that DOS could not see is
// never overwritten. 0, or the host's error code of the failure.
int rename_no_replace(const std::string& from, const std::string& to);

}  // namespace host::dos

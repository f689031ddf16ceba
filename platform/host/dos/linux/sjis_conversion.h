// One character between UTF-8 and Shift-JIS (code page 932), for the
// names of a double-byte machine.
#pragma once

#include <string>
#include <string_view>

namespace host::dos {

// Readies both directions; false when the host has no CP932 conversion.
bool open_sjis_conversion();
// One character's bytes converted; false when it has no form on the other
// side. Only after open_sjis_conversion succeeded.
bool utf8_to_sjis(std::string_view in, std::string& out);
bool sjis_to_utf8(std::string_view in, std::string& out);

}  // namespace host::dos

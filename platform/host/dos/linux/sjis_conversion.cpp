// Shift-JIS conversion with the C library's iconv.
#include "platform/host/dos/linux/sjis_conversion.h"

#include <iconv.h>

#include <algorithm>

namespace host::dos {

namespace {

// Both descriptors are open or both hold iconv_open's failure value, so open_sjis_conversion tests
// only this one.
iconv_t to_sjis = reinterpret_cast<iconv_t>(-1);
iconv_t from_sjis = reinterpret_cast<iconv_t>(-1);

bool convert(iconv_t descriptor, std::string_view in, std::string& out) {
    // Back to the initial state, so that nothing of an earlier conversion, a failed one included,
    // carries over.
    iconv(descriptor, nullptr, nullptr, nullptr, nullptr);
    // The copy below has no bound of its own: in must fit these 8 bytes, as one character does
    // (E3h 81h 82h in UTF-8 becomes 82h A0h).
    char input[8];
    char output[16];
    std::copy(in.begin(), in.end(), input);
    char* in_pointer = input;
    char* out_pointer = output;
    std::size_t in_left = in.size();
    std::size_t out_left = sizeof output;
    // Bytes that are malformed, cut short or without a counterpart end here, with out left as it
    // was.
    if (iconv(descriptor, &in_pointer, &in_left, &out_pointer, &out_left) == static_cast<std::size_t>(-1))
        return false;
    if (in_left != 0) return false;
    out.assign(output, out_pointer);
    return true;
}

}  // namespace

bool open_sjis_conversion() {
    if (to_sjis != reinterpret_cast<iconv_t>(-1)) return true;
    // CP932 keeps 5Ch a backslash and 7Eh a tilde, as DOS/V does.
    to_sjis = iconv_open("CP932", "UTF-8");
    from_sjis = iconv_open("UTF-8", "CP932");
    if (to_sjis != reinterpret_cast<iconv_t>(-1) && from_sjis != reinterpret_cast<iconv_t>(-1)) return true;
    // One direction may have opened alone; it is closed so that a later call starts afresh.
    if (to_sjis != reinterpret_cast<iconv_t>(-1)) iconv_close(to_sjis);
    if (from_sjis != reinterpret_cast<iconv_t>(-1)) iconv_close(from_sjis);
    to_sjis = from_sjis = reinterpret_cast<iconv_t>(-1);
    return false;
}

bool utf8_to_sjis(std::string_view in, std::string& out) {
    return convert(to_sjis, in, out);
}

bool sjis_to_utf8(std::string_view in, std::string& out) {
    return convert(from_sjis, in, out);
}

}  // namespace host::dos

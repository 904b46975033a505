// Shift-JIS, the character set of the text layer, and its conversion to and from UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace morbane {

// True for the first byte of a two-byte (full-width) Shift-JIS character.
bool IsSjisLeadByte(unsigned char byte);

// Converts UTF-8 to Shift-JIS. Characters that Shift-JIS cannot hold become "?".
std::string Sjis(std::string_view utf8);

// Converts Shift-JIS to UTF-8. Bytes that are no character become U+FFFD.
std::string Utf8FromSjis(std::string_view sjis);

}  // namespace morbane

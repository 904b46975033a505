// Shift-JIS, the character set of the text layer, and its conversion to and from UTF-8.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace morbane {

// True for the first byte of a two-byte (full-width) Shift-JIS character.
bool IsSjisLeadByte(unsigned char byte);

// Converts UTF-8 to Shift-JIS. Characters that Shift-JIS cannot hold become "?".
std::string Sjis(std::string_view utf8);

// Converts Shift-JIS to UTF-8. Bytes that are no character become U+FFFD.
std::string Utf8FromSjis(std::string_view sjis);

// The keys that typed UTF-8 text makes: each printable character as the game's character, one
// Shift-JIS byte or the two of a full-width one. Control characters make no key.
std::vector<std::string> KeysFromText(std::string_view utf8);

}  // namespace morbane

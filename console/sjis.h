// Shift-JIS, the character set of the text layer, and its conversion to and from UTF-8.
#pragma once

#include <cstdint>
#include <optional>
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
// Shift-JIS byte or the two of a full-width one. Control characters, and characters that
// Shift-JIS cannot hold, make no key.
std::vector<std::string> KeysFromText(std::string_view utf8);

// A full-width character's place in JIS X 0208: row and cell, each 1 to 94.
struct JisCode {
  int row = 0;
  int cell = 0;
};
// The JIS place of the two-byte code lead << 8 | trail, or nothing when it is none.
std::optional<JisCode> JisOfSjis(std::uint16_t code);
// The two-byte Shift-JIS code of a JIS place.
std::uint16_t SjisOfJis(JisCode jis);

// The two tables Shift-JIS is read with: the standard one, and the one of the PC makers
// (CP932), which adds what the standard lacks (the full-width tilde, the NEC symbols such as ①).
enum class SjisTable { kStandard, kMakers };

// The platform's own conversion of one character (iconv, or the system's code page 932): the
// Unicode character of a Shift-JIS one (one byte, or a lead and trail byte), and the Shift-JIS
// bytes of a Unicode character; nothing (or "") when the table has no such character.
std::optional<char32_t> UnicodeOfSjis(std::string_view character, SjisTable table);
std::string SjisOfUnicode(char32_t code, SjisTable table);

}  // namespace morbane

// The conversion of single characters between Shift-JIS and Unicode on Windows: the system's
// own code page 932, which is the makers' table. The standard table is the same code page
// narrowed to the rows of JIS X 0208, where the six codes that the two read as different
// characters are read the standard way (0x8160 is the wave dash, not the full-width tilde), so
// that the text layer says the same on every system.
#include <windows.h>

#include <iterator>

#include "console/sjis.h"

namespace morbane {
namespace {

constexpr UINT kCodePage932 = 932;

// The codes that the standard table and code page 932 read as different characters. Either
// character is taken back to the code by the makers' table, and by the standard one where
// `standard_takes_both` (as glibc's tables do, which the Linux build uses).
struct TwoReadings {
  std::uint16_t code;
  char32_t standard;
  char32_t makers;
  bool standard_takes_both;
};
constexpr TwoReadings kTwoReadings[] = {
    {0x8160, 0x301C, 0xFF5E, false},  // wave dash, full-width tilde
    {0x8161, 0x2016, 0x2225, false},  // double vertical line, parallel to
    {0x817C, 0x2212, 0xFF0D, false},  // minus sign, full-width hyphen-minus
    {0x8191, 0x00A2, 0xFFE0, true},   // cent sign
    {0x8192, 0x00A3, 0xFFE1, true},   // pound sign
    {0x81CA, 0x00AC, 0xFFE2, true},   // not sign
};

// The yen sign and the overline, which both tables take to the single bytes where ASCII has the
// backslash and the tilde, and the em dash, which the makers' table also takes to the
// horizontal bar.
constexpr char32_t kYen = 0x00A5;
constexpr char32_t kOverline = 0x203E;
constexpr char32_t kEmDash = 0x2014;
constexpr char kHorizontalBar[] = "\x81\x5C";

bool IsHalfWidthKana(unsigned char byte) {
  return byte >= 0xA1 && byte <= 0xDF;
}

// Whether a two-byte code lies in a row that JIS X 0208 fills: 1 to 8 and 16 to 84.
bool InStandardRows(std::uint16_t code) {
  const std::optional<JisCode> jis = JisOfSjis(code);
  return jis && ((jis->row >= 1 && jis->row <= 8) || (jis->row >= 16 && jis->row <= 84));
}

std::optional<char32_t> FromCodePage(std::string_view bytes) {
  wchar_t units[2];
  const int n = MultiByteToWideChar(kCodePage932, MB_ERR_INVALID_CHARS, bytes.data(),
                                    static_cast<int>(bytes.size()), units,
                                    static_cast<int>(std::size(units)));
  if (n != 1) return std::nullopt;
  return static_cast<char32_t>(units[0]);
}

// No best fit: a character that the code page lacks is refused, not swapped for a look-alike.
std::string ToCodePage(char32_t code) {
  if (code > 0xFFFF || (code >= 0xD800 && code <= 0xDFFF)) return {};  // none beyond the BMP
  const wchar_t unit = static_cast<wchar_t>(code);
  char bytes[4];
  BOOL lacking = FALSE;
  const int n = WideCharToMultiByte(kCodePage932, WC_NO_BEST_FIT_CHARS, &unit, 1, bytes,
                                    sizeof bytes, nullptr, &lacking);
  if (n <= 0 || lacking) return {};
  return std::string(bytes, static_cast<std::size_t>(n));
}

std::uint16_t CodeOf(std::string_view pair) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(pair[0]) << 8 |
                                    static_cast<unsigned char>(pair[1]));
}

}  // namespace

std::optional<char32_t> UnicodeOfSjis(std::string_view character, SjisTable table) {
  if (character.size() == 1) {
    // ASCII and the half-width katakana; the code page's readings of the other single bytes
    // (its private-use stand-ins) are not characters.
    const auto byte = static_cast<unsigned char>(character[0]);
    if (table == SjisTable::kStandard && byte == 0x5C) return kYen;
    if (table == SjisTable::kStandard && byte == 0x7E) return kOverline;
    if (byte < 0x80) return byte;
    if (IsHalfWidthKana(byte)) return 0xFF61 + (byte - 0xA1);
    return std::nullopt;
  }
  if (character.size() != 2) return std::nullopt;
  if (table == SjisTable::kMakers) return FromCodePage(character);
  const std::uint16_t code = CodeOf(character);
  if (!InStandardRows(code)) return std::nullopt;
  for (const TwoReadings& r : kTwoReadings) {
    if (r.code == code) return r.standard;
  }
  return FromCodePage(character);
}

std::string SjisOfUnicode(char32_t code, SjisTable table) {
  const bool makers = table == SjisTable::kMakers;
  if (code == kYen) return "\x5C";
  if (code == kOverline) return "\x7E";
  if (code == kEmDash) return makers ? kHorizontalBar : "";
  for (const TwoReadings& r : kTwoReadings) {
    if (r.standard == code || (r.makers == code && (makers || r.standard_takes_both)))
      return {static_cast<char>(r.code >> 8), static_cast<char>(r.code)};
    if (r.makers == code) return {};
  }
  std::string bytes = ToCodePage(code);
  if (bytes.size() == 1) {
    const auto byte = static_cast<unsigned char>(bytes[0]);
    if ((byte < 0x80 && byte != 0x5C && byte != 0x7E) || IsHalfWidthKana(byte)) return bytes;
    return {};
  }
  if (bytes.size() == 2 && (makers || InStandardRows(CodeOf(bytes)))) return bytes;
  return {};
}

}  // namespace morbane

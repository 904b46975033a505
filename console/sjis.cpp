// Shift-JIS to and from UTF-8, and the place of a full-width character in JIS X 0208.
//
// Both directions walk the text one character at a time: ASCII is copied as it is (so 0x5C is
// the backslash and 0x7E the tilde, as the font draws them), half-width katakana are computed,
// and only the other characters go through the platform's conversion, the standard table first
// and the makers' table for the characters the standard one lacks (the full-width tilde, the NEC
// extra symbols such as ①). A character that cannot be converted becomes one "?" or one U+FFFD
// and the walk goes on, so bad input cannot stall it.
#include "console/sjis.h"

#include "console/utf8.h"

namespace morbane {
namespace {

bool IsAscii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

bool IsTrailByte(unsigned char byte) {
  return byte >= 0x40 && byte <= 0xFC && byte != 0x7F;
}

constexpr char32_t kFirstHalfWidthKana = 0xFF61;  // Shift-JIS 0xA1
constexpr char32_t kLastHalfWidthKana = 0xFF9F;   // Shift-JIS 0xDF
constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

bool IsSjisLeadByte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

std::string Sjis(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);
  std::string out;
  out.reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const Utf8Char c = DecodeUtf8(utf8, pos);
    pos += c.length;
    if (!c.valid) {
      out += '?';
    } else if (c.code < 0x80) {
      out += static_cast<char>(c.code);
    } else if (c.code >= kFirstHalfWidthKana && c.code <= kLastHalfWidthKana) {
      out += static_cast<char>(0xA1 + (c.code - kFirstHalfWidthKana));
    } else {
      std::string bytes = SjisOfUnicode(c.code, SjisTable::kStandard);
      if (bytes.empty()) bytes = SjisOfUnicode(c.code, SjisTable::kMakers);
      out += bytes.empty() ? "?" : bytes;
    }
  }
  return out;
}

std::string Utf8FromSjis(std::string_view sjis) {
  if (IsAscii(sjis)) return std::string(sjis);
  std::string out;
  out.reserve(sjis.size() * 3 / 2);
  std::size_t pos = 0;
  while (pos < sjis.size()) {
    const unsigned char byte = static_cast<unsigned char>(sjis[pos]);
    if (byte < 0x80) {
      out += static_cast<char>(byte);
      ++pos;
    } else if (byte >= 0xA1 && byte <= 0xDF) {
      AppendUtf8(kFirstHalfWidthKana + (byte - 0xA1), out);
      ++pos;
    } else if (IsSjisLeadByte(byte) && pos + 1 < sjis.size() &&
               IsTrailByte(static_cast<unsigned char>(sjis[pos + 1]))) {
      const std::string_view pair = sjis.substr(pos, 2);
      std::optional<char32_t> code = UnicodeOfSjis(pair, SjisTable::kStandard);
      if (!code) code = UnicodeOfSjis(pair, SjisTable::kMakers);
      AppendUtf8(code.value_or(kReplacement), out);
      pos += 2;
    } else {
      // A byte that starts no character, or a lead byte without its trail byte: the next byte
      // is read afresh.
      AppendUtf8(kReplacement, out);
      ++pos;
    }
  }
  return out;
}

std::vector<std::string> KeysFromText(std::string_view utf8) {
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < utf8.size();) {
    const Utf8Char c = DecodeUtf8(utf8, i);
    const std::string_view one = utf8.substr(i, c.length);
    i += c.length;
    if (c.valid && c.code < 0x80) {
      // ASCII is the half-width part of Shift-JIS and goes through as it is.
      if (c.code >= 0x20 && c.code != 0x7F) keys.emplace_back(one);
      continue;
    }
    // A character that Shift-JIS cannot hold (é, ü, ß, ñ) is no key of the game, rather than
    // the "?" that a text shows for it: "?" is a key of its own.
    if (!c.valid) continue;
    const std::string sjis = Sjis(one);
    if (sjis == "?") continue;
    for (std::size_t j = 0; j < sjis.size();) {
      const std::size_t n =
          IsSjisLeadByte(static_cast<unsigned char>(sjis[j])) && j + 1 < sjis.size() ? 2 : 1;
      keys.push_back(sjis.substr(j, n));
      j += n;
    }
  }
  return keys;
}

// Two JIS rows share one lead byte: rows 1 to 62 the leads 0x81 to 0x9F, rows 63 to 94 the leads
// 0xE0 to 0xEF. Odd rows take the trails 0x40 to 0x9E (skipping 0x7F), even rows 0x9F to 0xFC.
std::optional<JisCode> JisOfSjis(std::uint16_t code) {
  const int lead = code >> 8;
  const int trail = code & 0xFF;
  int row_pair;
  if (lead >= 0x81 && lead <= 0x9F) {
    row_pair = lead - 0x81;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    row_pair = lead - 0xC1;
  } else {
    return std::nullopt;
  }
  if (trail >= 0x40 && trail <= 0x9E && trail != 0x7F)
    return JisCode{2 * row_pair + 1, trail - 0x3F - (trail > 0x7F ? 1 : 0)};
  if (trail >= 0x9F && trail <= 0xFC) return JisCode{2 * row_pair + 2, trail - 0x9E};
  return std::nullopt;
}

std::uint16_t SjisOfJis(JisCode jis) {
  const int lead = (jis.row + 1) / 2 + (jis.row <= 62 ? 0x80 : 0xC0);
  const int trail = jis.row % 2 ? jis.cell + 0x3F + (jis.cell >= 64 ? 1 : 0) : jis.cell + 0x9E;
  return static_cast<std::uint16_t>(lead << 8 | trail);
}

}  // namespace morbane

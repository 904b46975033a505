// UTF-8: the one decoder and encoder.
#include "console/utf8.h"

namespace morbane {

// `pos` must be below `text.size()`, since the lead byte is read unchecked. The returned length is
// at least 1, so a caller that steps by it moves on even over bad bytes.
Utf8Char DecodeUtf8(std::string_view text, std::size_t pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  std::size_t extra;
  unsigned char low = 0x80;  // allowed range of the first continuation byte
  unsigned char high = 0xBF;
  char32_t code;
  if (lead < 0x80) return {1, true, lead};
  // 0xC0 and 0xC1 could only start overlong forms of ASCII, so two-byte leads begin at 0xC2.
  if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2;
    code = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3;
    code = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return {1, false, 0};
  }
  for (std::size_t i = 1; i <= extra; ++i) {
    // The length covers only the bytes that fitted: E3 81 41 fails at i = 2 and gives length 2, so
    // 0x41 is read next as a character.
    if (pos + i >= text.size()) return {i, false, 0};
    const unsigned char c = byte(pos + i);
    if (c < low || c > high) return {i, false, 0};
    code = code << 6 | (c & 0x3F);
    // Only the first continuation byte has a narrowed range.
    low = 0x80;
    high = 0xBF;
  }
  return {extra + 1, true, code};
}

// U+3042 becomes E3 81 82.
void AppendUtf8(char32_t code, std::string& out) {
  if (code < 0x80) {
    out += static_cast<char>(code);
    return;
  }
  if (code < 0x800) {
    out += static_cast<char>(0xC0 | code >> 6);
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | code >> 12);
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | code >> 18);
    out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
  }
  out += static_cast<char>(0x80 | (code & 0x3F));
}

}  // namespace morbane

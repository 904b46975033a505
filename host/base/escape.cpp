// Control characters of outside text written out for messages.
#include "host/base/escape.h"

#include <algorithm>
#include <cstdio>

#include "console/utf8.h"

namespace morbane {
namespace {

std::string Code(const char* format, unsigned value) {
  char code[8];
  std::snprintf(code, sizeof code, format, value);
  return code;
}

}  // namespace

bool IsControlCharacter(char32_t code) {
  return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}

bool IsBidiControl(char32_t code) {
  return (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069) ||
         code == 0x200E || code == 0x200F || code == 0x061C;
}

std::string Escaped(std::string_view text, std::size_t longest) {
  std::string out;
  const bool cut = text.size() > longest;
  const std::size_t end = cut ? longest : text.size();
  out.reserve(end + kCutMark.size());
  for (std::size_t at = 0; at < end;) {
    Utf8Char c = DecodeUtf8(text, at);
    if (!c.valid) {
      // Bytes written out one by one: as many as fit.
      c.length = std::min(c.length, end - at);
      for (std::size_t i = 0; i < c.length; ++i)
        out += Code("\\x%02X", static_cast<unsigned char>(text[at + i]));
    } else if (at + c.length > end) {
      break;  // a character that does not fit whole goes with the cut
    } else if (c.code == '\t') {
      out += "\\t";
    } else if (c.code == '\n') {
      out += "\\n";
    } else if (c.code == '\r') {
      out += "\\r";
    } else if (IsControlCharacter(c.code) || IsBidiControl(c.code)) {
      out += Code(c.code < 0x80 ? "\\x%02X" : "\\u%04X", static_cast<unsigned>(c.code));
    } else {
      out.append(text.substr(at, c.length));
    }
    at += c.length;
  }
  if (cut) out += kCutMark;
  return out;
}

}  // namespace morbane

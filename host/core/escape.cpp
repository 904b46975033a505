// Control characters of outside text written out for messages.
#include "host/core/escape.h"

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

std::string Escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Char c = DecodeUtf8(text, at);
    if (!c.valid) {
      // Each byte goes through unsigned char, since a negative char would widen to FFFFFFxx and
      // overrun the two digits.
      for (std::size_t i = 0; i < c.length; ++i)
        out += Code("\\x%02X", static_cast<unsigned char>(text[at + i]));
    } else if (c.code == '\t') {
      out += "\\t";
    } else if (c.code == '\n') {
      out += "\\n";
    } else if (c.code == '\r') {
      out += "\\r";
    } else if (IsControlCharacter(c.code)) {
      out += Code(c.code < 0x80 ? "\\x%02X" : "\\u%04X", static_cast<unsigned>(c.code));
    } else {
      out.append(text.substr(at, c.length));
    }
    at += c.length;
  }
  return out;
}

}  // namespace morbane

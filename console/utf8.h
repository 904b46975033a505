// UTF-8, the encoding of texts in the source, of scripts and of the terminal: the one decoder.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace morbane {

// The UTF-8 sequence starting at `pos`: its length and whether it is one valid character (no
// stray or missing continuation byte, no overlong form, no surrogate, nothing past U+10FFFF).
// An invalid sequence covers its lead byte and the continuation bytes that fit it, so that a
// truncated character counts once.
struct Utf8Char {
  std::size_t length = 1;
  bool valid = false;
  char32_t code = 0;
};
Utf8Char DecodeUtf8(std::string_view text, std::size_t pos);

// Appends `code` (below U+110000) to `out` as UTF-8.
void AppendUtf8(char32_t code, std::string& out);

}  // namespace morbane

// What the fuzz targets check of every message that repeats outside text.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "host/base/escape.h"

namespace morbane::fuzz {

[[noreturn]] inline void Fail(const char* target, const char* what, std::string_view message) {
  std::fprintf(stderr, "%s: %s: %s\n", target, what, Escaped(message, 400).c_str());
  std::abort();
}

// The most a message holding `pieces` pieces of outside text can be: each piece is at most
// kShownBytes bytes of text, each byte written out as at most four (\xHH), and the cut mark;
// `words` is room for the message's own words.
constexpr std::size_t LongestMessage(std::size_t pieces, std::size_t words) {
  return pieces * (4 * kShownBytes + kCutMark.size()) + words;
}

// Checks that `message` is one line that cannot drive a terminal: no control byte at all (C0,
// DEL, C1 in UTF-8 or a lone C1 byte), and no longer than `longest`.
inline void CheckMessage(const char* target, std::string_view message, std::size_t longest) {
  if (message.size() > longest) Fail(target, "message too long", message);
  for (std::size_t i = 0; i < message.size(); ++i) {
    const auto b = static_cast<unsigned char>(message[i]);
    if (b < 0x20 || b == 0x7F) Fail(target, "control character in the message", message);
    if (b == 0xC2 && i + 1 < message.size() && static_cast<unsigned char>(message[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(message[i + 1]) <= 0x9F)
      Fail(target, "C1 control in the message", message);
    if (b >= 0x80 && b <= 0xBF && (i == 0 || static_cast<unsigned char>(message[i - 1]) < 0x80))
      Fail(target, "a byte that is no UTF-8 in the message", message);
  }
}

}  // namespace morbane::fuzz

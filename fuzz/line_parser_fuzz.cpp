// Fuzzing the number input's parser: ParseAnswer and TextValue against a plain reading.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "console/line_parser.h"

namespace {

using morbane::ParseAnswer;
using morbane::TextValue;

[[noreturn]] void Fail(const char* what, std::string_view line) {
  std::fprintf(stderr, "line parser: %s for the line \"", what);
  for (const char c : line) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7F && b != '"' && b != '\\') {
      std::fputc(b, stderr);
    } else {
      std::fprintf(stderr, "\\x%02X", b);
    }
  }
  std::fprintf(stderr, "\"\n");
  std::abort();
}

bool SameFloat(float a, float b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

bool Digit(char c) {
  return c >= '0' && c <= '9';
}
bool HexDigit(char c) {
  return Digit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}
bool OctalDigit(char c) {
  return c >= '0' && c <= '7';
}
bool Is(char c, char upper) {
  return c == upper || c == upper + ('a' - 'A');
}

// What a plain reading of the answer syntax makes of a whole line, written independently of the
// game's parser: spaces, a sign, the number, spaces. `value` is the nearest float, computed by the
// C library's strtof; `exact` tells whether that reference could be computed here at all (long
// octal numbers are only checked for being accepted).
struct Reference {
  bool number = false;  // the line has the shape of one number
  bool exact = false;
  float value = 0;
};

Reference ReadReference(std::string_view line) {
  Reference ref;
  std::size_t i = 0;
  while (i < line.size() && line[i] == ' ') ++i;
  std::size_t end = line.size();
  while (end > i && line[end - 1] == ' ') --end;
  if (i == end) {
    ref.number = ref.exact = true;  // an empty answer is 0
    return ref;
  }
  const std::string_view body = line.substr(i, end - i);
  std::size_t k = 0;
  bool negative = false;
  if (body[k] == '+' || body[k] == '-') negative = body[k++] == '-';
  std::string conv;  // what strtof gets

  if (k + 1 < body.size() && body[k] == '&' && (Is(body[k + 1], 'H') || Is(body[k + 1], 'O'))) {
    const bool hex = Is(body[k + 1], 'H');
    const std::string_view digits = body.substr(k + 2);
    if (digits.empty()) return ref;
    for (const char c : digits)
      if (hex ? !HexDigit(c) : !OctalDigit(c)) return ref;
    ref.number = true;
    if (hex) {
      conv = "0x" + std::string(digits);
    } else {
      const std::size_t first = digits.find_first_not_of('0');
      const std::string_view significant =
          first == std::string_view::npos ? std::string_view("0") : digits.substr(first);
      if (significant.size() > 21) return ref;  // beyond 63 bits: no cheap reference
      const unsigned long long whole = std::strtoull(std::string(significant).c_str(), nullptr, 8);
      ref.exact = true;
      ref.value = static_cast<float>(whole);  // converting a whole number rounds to nearest
      if (negative) ref.value = -ref.value;
      return ref;
    }
  } else {
    std::size_t digits = 0;
    while (k < body.size() && Digit(body[k])) conv += body[k++], ++digits;
    if (k < body.size() && body[k] == '.') {
      conv += body[k++];
      while (k < body.size() && Digit(body[k])) conv += body[k++], ++digits;
    }
    if (digits == 0) return ref;
    if (k < body.size() && (Is(body[k], 'E') || Is(body[k], 'D'))) {
      std::string exponent = "e";
      std::size_t e = k + 1;
      if (e < body.size() && (body[e] == '+' || body[e] == '-')) exponent += body[e++];
      const std::size_t first_digit = e;
      while (e < body.size() && Digit(body[e])) exponent += body[e++];
      if (e == first_digit) return ref;  // an E without digits is not part of the number
      conv += exponent;
      k = e;
    }
    if (k != body.size()) return ref;
    ref.number = true;
  }
  ref.exact = true;
  ref.value = std::strtof(conv.c_str(), nullptr);  // correctly rounded, inf when too large
  if (negative) ref.value = -ref.value;
  return ref;
}

void CheckLine(std::string_view line) {
  const std::optional<float> answer = ParseAnswer(line);
  const float text_value = TextValue(line);
  if (!std::isfinite(text_value)) Fail("TextValue is not finite", line);

  const Reference ref = ReadReference(line);
  if (answer) {
    if (!std::isfinite(*answer)) Fail("an accepted answer is not finite", line);
    if (!ref.number) Fail("accepted, but the line is no single number", line);
    if (ref.exact && !SameFloat(*answer, ref.value)) Fail("accepted with the wrong value", line);
    // The whole line is the number, so the text's value is the answer.
    if (!SameFloat(text_value, *answer)) Fail("TextValue differs from the answer", line);
    // Spaces around an answer change nothing.
    const std::string padded = " " + std::string(line) + " ";
    const std::optional<float> again = ParseAnswer(padded);
    if (!again || !SameFloat(*again, *answer)) Fail("spaces around the answer change it", line);
    // A letter after the number ends it: the text still begins with the same number.
    if (!SameFloat(TextValue(std::string(line) + "x"), *answer))
      Fail("a letter after the number changes the text's value", line);
  } else {
    // A rejected line holds something other than one number, or one beyond single precision.
    if (ref.number && ref.exact && std::isfinite(ref.value))
      Fail("rejected, but the line is a number in range", line);
    // Whatever follows a number cannot make a number of a line that was none.
    if (ParseAnswer(std::string(line) + " ")) Fail("a trailing space makes it accepted", line);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  CheckLine(line);
  // The number input never holds more than 255 bytes, but a text's value may be taken of any
  // text; a short prefix checks the same properties on the lines the player can really type.
  if (size > 255) CheckLine(line.substr(0, 255));
  return 0;
}

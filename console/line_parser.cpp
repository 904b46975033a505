// Reading a typed answer as a number: decimal with exponent, or the &H and &O forms.
#include "console/line_parser.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <system_error>

namespace morbane {

namespace {

enum class Outcome { kNoNumber, kNumber, kTooLarge };

struct Scan {
  Outcome outcome = Outcome::kNoNumber;
  bool negative = false;
  float value = 0;
  std::size_t end = 0;  // the byte after the number
};

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsOctalDigit(char c) {
  return c >= '0' && c <= '7';
}
bool IsHexDigit(char c) {
  return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}
bool IsOneOf(char c, char upper) {
  return c == upper || c == upper + ('a' - 'A');
}

std::size_t SkipSpaces(std::string_view text, std::size_t i) {
  while (i < text.size() && text[i] == ' ') ++i;
  return i;
}

// Hexadecimal digits, no leading zeros, to a correctly rounded float. The standard conversion
// needs no locale; numbers of more than 128 bits are plainly too large and never reach it.
Outcome HexToFloat(std::string_view hex, float& value) {
  value = 0;
  if (hex.empty()) return Outcome::kNumber;
  const int first = hex[0] <= '9' ? hex[0] - '0' : (hex[0] | 0x20) - 'a' + 10;
  const int first_bits = first >= 8 ? 4 : first >= 4 ? 3 : first >= 2 ? 2 : 1;
  const std::size_t bits = 4 * (hex.size() - 1) + static_cast<std::size_t>(first_bits);
  if (bits > 128) return Outcome::kTooLarge;  // at least 2^128, beyond single precision
  const auto result =
      std::from_chars(hex.data(), hex.data() + hex.size(), value, std::chars_format::hex);
  return result.ec == std::errc() ? Outcome::kNumber : Outcome::kTooLarge;
}

// Octal digits, no leading zeros, rewritten as hexadecimal digits by way of their bits.
Outcome OctalToFloat(std::string_view octal, float& value) {
  std::string bits;
  for (const char c : octal) {
    const int d = c - '0';
    bits += (d & 4) ? '1' : '0';
    bits += (d & 2) ? '1' : '0';
    bits += (d & 1) ? '1' : '0';
  }
  const std::size_t one = bits.find('1');
  bits.erase(0, one == std::string::npos ? bits.size() : one);
  bits.insert(0, (4 - bits.size() % 4) % 4, '0');
  std::string hex;
  for (std::size_t i = 0; i < bits.size(); i += 4) {
    const int nibble = (bits[i] - '0') * 8 + (bits[i + 1] - '0') * 4 + (bits[i + 2] - '0') * 2 +
                       (bits[i + 3] - '0');
    hex += "0123456789abcdef"[nibble];
  }
  return HexToFloat(hex, value);
}

// The digits of the mantissa (point removed), the count of them before the point, and the
// exponent, to a correctly rounded float by the standard conversion, which needs no locale.
// Numbers far outside single precision are settled beforehand, so the exponent handed to the
// conversion stays small however many exponent digits were typed.
Outcome DecimalToFloat(std::string_view digits, std::int64_t point, std::int64_t exponent,
                       float& value) {
  value = 0;
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string_view::npos) return Outcome::kNumber;
  const std::string_view significant = digits.substr(first);
  // The value is 0.significant x 10^scale; its leading digit stands at 10^(scale - 1).
  const std::int64_t scale = point - static_cast<std::int64_t>(first) + exponent;
  const std::int64_t lead = scale - 1;
  if (lead >= 39) return Outcome::kTooLarge;  // 1E+39 and more
  if (lead < -46) return Outcome::kNumber;    // below half the smallest denormal: zero

  std::string normal = "0.";
  normal += significant;
  normal += 'e';
  normal += std::to_string(scale);
  const auto result = std::from_chars(normal.data(), normal.data() + normal.size(), value);
  if (result.ec == std::errc()) return Outcome::kNumber;
  value = 0;  // out of range: overflow at the top of the range, underflow at the bottom
  return lead >= 0 ? Outcome::kTooLarge : Outcome::kNumber;
}

// The number that starts at byte i (spaces already skipped), by the syntax of the number
// input: an optional sign, then &H hexadecimal digits, &O octal digits, or digits with an
// optional point and an optional exponent (E or D, optional sign, at least one digit).
Scan ScanNumber(std::string_view text, std::size_t i) {
  Scan scan;
  const auto at = [&](std::size_t k) { return k < text.size() ? text[k] : '\0'; };

  if (at(i) == '+' || at(i) == '-') {
    scan.negative = at(i) == '-';
    ++i;
  }

  if (at(i) == '&' && (IsOneOf(at(i + 1), 'H') || IsOneOf(at(i + 1), 'O'))) {
    const bool hex = IsOneOf(at(i + 1), 'H');
    std::size_t k = i + 2;
    while (k < text.size() && (hex ? IsHexDigit(text[k]) : IsOctalDigit(text[k]))) ++k;
    if (k == i + 2) return scan;  // "&H" with no digits is no number
    std::string_view digits = text.substr(i + 2, k - (i + 2));
    digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size()));
    scan.outcome = hex ? HexToFloat(digits, scan.value) : OctalToFloat(digits, scan.value);
    if (scan.negative) scan.value = -scan.value;
    scan.end = k;
    return scan;
  }

  std::string digits;
  std::size_t k = i;
  while (IsDigit(at(k))) digits += text[k++];
  const auto point = static_cast<std::int64_t>(digits.size());
  if (at(k) == '.') {
    ++k;
    while (IsDigit(at(k))) digits += text[k++];
  }
  if (digits.empty()) return scan;  // a sign or a point alone is no number
  scan.end = k;

  std::int64_t exponent = 0;
  if (IsOneOf(at(k), 'E') || IsOneOf(at(k), 'D')) {
    std::size_t e = k + 1;
    bool exponent_negative = false;
    if (at(e) == '+' || at(e) == '-') {
      exponent_negative = at(e) == '-';
      ++e;
    }
    if (IsDigit(at(e))) {
      // Far beyond any float, so a run of digits cannot overflow the exponent.
      constexpr std::int64_t kCap = 1'000'000'000'000;
      while (IsDigit(at(e))) {
        if (exponent < kCap) exponent = exponent * 10 + (text[e] - '0');
        ++e;
      }
      if (exponent_negative) exponent = -exponent;
      scan.end = e;
    }
    // An E without digits is not part of the number.
  }

  scan.outcome = DecimalToFloat(digits, point, exponent, scan.value);
  if (scan.negative) scan.value = -scan.value;
  return scan;
}

}  // namespace

std::optional<float> ParseAnswer(std::string_view line) {
  const std::size_t start = SkipSpaces(line, 0);
  if (start == line.size()) return 0.0f;  // an empty answer is 0
  const Scan scan = ScanNumber(line, start);
  if (scan.outcome != Outcome::kNumber) return std::nullopt;
  if (SkipSpaces(line, scan.end) != line.size()) return std::nullopt;
  return scan.value;
}

float TextValue(std::string_view text) {
  const Scan scan = ScanNumber(text, SkipSpaces(text, 0));
  switch (scan.outcome) {
    case Outcome::kNoNumber:
      return 0;
    case Outcome::kTooLarge:
      // The game never takes the value of such a text; the nearest float keeps it finite.
      return scan.negative ? -FLT_MAX : FLT_MAX;
    case Outcome::kNumber:
      break;
  }
  return scan.value;
}

}  // namespace morbane

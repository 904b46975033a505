// Fuzzing the number formats: FormatNumber over every float, FormatFields over any format.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/line_parser.h"
#include "console/number_format.h"

namespace {

using morbane::FormatFields;
using morbane::FormatNumber;
using morbane::ParseAnswer;

[[noreturn]] void Fail(const char* what, float value, std::string_view out) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  std::fprintf(stderr, "number format: %s: value %.9g (bits %08X) gave \"%.*s\"\n", what,
               static_cast<double>(value), bits, static_cast<int>(out.size()), out.data());
  std::abort();
}

bool Digit(char c) {
  return c >= '0' && c <= '9';
}

// The value rounded to 7 significant digits, halves away from zero, as "D.DDDDDDe<exp>", made
// from the C library's exact expansion of the value (a float never needs more than 112 digits).
std::string RoundedToSeven(float magnitude) {
  char exact[256];
  std::snprintf(exact, sizeof exact, "%.150e", static_cast<double>(magnitude));
  std::string digits;
  const char* p = exact;
  for (; *p != 'e'; ++p)
    if (Digit(*p)) digits += *p;
  int exponent = std::atoi(p + 1);
  const bool up = digits[7] >= '5';
  digits.resize(7);
  if (up) {
    int i = 6;
    for (; i >= 0 && digits[i] == '9'; --i) digits[i] = '0';
    if (i < 0) {
      digits = "1000000";
      ++exponent;
    } else {
      ++digits[i];
    }
  }
  return digits.substr(0, 1) + "." + digits.substr(1) + "e" + std::to_string(exponent);
}

// The standard number format of a finite value: sign column, at most 7 significant digits,
// plain when the number fits in 7 digit positions, else the E form; then one space.
void CheckNumber(float value) {
  const std::string out = FormatNumber(value);
  if (out.size() < 3) Fail("too short", value, out);
  const bool negative = std::signbit(value) && !std::isnan(value) && value != 0;
  if (out.front() != (negative ? '-' : ' ')) Fail("wrong sign column", value, out);
  if (out.back() != ' ') Fail("no trailing space", value, out);
  if (!std::isfinite(value)) return;  // printed as a word; the game never prints one

  const std::string body = out.substr(1, out.size() - 2);
  // Split the body into the mantissa's digits and the exponent part.
  const std::size_t e_at = body.find('E');
  const std::string mantissa = body.substr(0, e_at);
  std::string digits;
  int points = 0;
  for (const char c : mantissa) {
    if (c == '.') {
      ++points;
    } else if (Digit(c)) {
      digits += c;
    } else {
      Fail("stray character", value, out);
    }
  }
  if (points > 1 || digits.empty()) Fail("malformed number", value, out);
  const std::size_t first = digits.find_first_not_of('0');
  const std::size_t significant =
      first == std::string::npos ? 1 : digits.find_last_not_of('0') - first + 1;
  if (significant > 7) Fail("more than 7 significant digits", value, out);
  if (mantissa.size() > 1 && mantissa[0] == '0') Fail("a leading zero", value, out);
  if (points == 1 && (mantissa.back() == '0' || mantissa.back() == '.'))
    Fail("a trailing zero or point", value, out);
  if (e_at == std::string::npos) {
    if (digits.size() > 7) Fail("plain form with more than 7 digit positions", value, out);
  } else {
    const std::string exponent = body.substr(e_at + 1);
    if (exponent.size() < 3 || (exponent[0] != '+' && exponent[0] != '-') ||
        exponent.find_first_not_of("0123456789", 1) != std::string::npos)
      Fail("malformed exponent", value, out);
    if (mantissa[0] == '0' || (mantissa.size() > 1 && mantissa[1] != '.'))
      Fail("the E form needs one leading digit", value, out);
    // The E form only where the plain form would need more than 7 digit positions.
    const int e = std::atoi(exponent.c_str());
    const int n = static_cast<int>(significant);
    const int positions = e >= 0 ? std::max(e + 1, n) : -e - 1 + n;
    if (positions <= 7) Fail("E form for a number that fits plainly", value, out);
  }

  // Printed digits are the value rounded at the seventh digit: as decimals they are equal.
  const std::string reference = RoundedToSeven(std::fabs(value));
  const double printed = std::strtod(body.c_str(), nullptr);
  if (printed != std::strtod(reference.c_str(), nullptr))
    Fail(("not the value rounded to 7 digits, " + reference).c_str(), value, out);
  // And the number input reads it back as that decimal's float.
  const std::optional<float> back = ParseAnswer(out);
  const float expected = (negative ? -1 : 1) * std::strtof(reference.c_str(), nullptr);
  if (!back) Fail("the number input rejects it", value, out);
  if (*back != expected) Fail("the number input reads it back differently", value, out);
}

// One field on its own: width columns, the value rounded to a whole number, or "%" and more.
void CheckField(float value, std::size_t width, const std::string& field) {
  if (!std::isfinite(value)) {
    if (field.empty() || field[0] != '%') Fail("a non-finite field without %", value, field);
    return;
  }
  if (field.empty()) Fail("empty field", value, field);
  if (field[0] != '%') {
    if (field.size() != width) Fail("a field of the wrong width", value, field);
    const std::size_t start = field.find_first_not_of(' ');
    if (start == std::string::npos) Fail("a blank field with a value", value, field);
    const std::string number = field.substr(start);
    if (number.find_first_not_of("-0123456789") != std::string::npos ||
        number.find('-', 1) != std::string::npos || number == "-" ||
        (number.size() > 1 && number[number[0] == '-' ? 1 : 0] == '0') || number == "-0")
      Fail("not a right-aligned whole number", value, field);
    const double whole = std::strtod(number.c_str(), nullptr);
    const double off = std::fabs(whole - static_cast<double>(value));
    if (off > 0.5 || (off == 0.5 && std::fabs(whole) < std::fabs(static_cast<double>(value))))
      Fail("not rounded to the nearest whole number, halves away from zero", value, field);
    return;
  }
  // Too wide: the whole number after "%", or its E form when it overruns by more than four.
  const std::string rest = field.substr(1);
  const double shown = std::strtod(rest.c_str(), nullptr);
  const double whole = std::round(static_cast<double>(value));
  char full[64];
  std::snprintf(full, sizeof full, "%.0f", whole == 0 ? 0.0 : whole);
  if (std::strlen(full) <= width) Fail("% on a number that fits", value, field);
  if (rest.find('E') == std::string::npos) {
    if (rest != full) Fail("% without the whole number", value, field);
  } else if (std::strlen(full) - width <= 4 || std::fabs(shown - whole) > 5e-7 * std::fabs(whole)) {
    Fail("a wrong E form after %", value, field);
  }
}

float FloatAt(const std::uint8_t* data) {
  float value;
  std::memcpy(&value, data, sizeof value);
  return value;
}

std::string Fields(std::string_view format, const std::vector<float>& v) {
  switch (v.size()) {
    case 0:
      return FormatFields(format, {});
    case 1:
      return FormatFields(format, {v[0]});
    case 2:
      return FormatFields(format, {v[0], v[1]});
    default:
      return FormatFields(format, {v[0], v[1], v[2]});
  }
}

// A format is its literal bytes and its fields in turn: the output is the literal bytes as they
// are, each field as it is formatted alone, and a field past the last value blank.
void CheckFormat(std::string_view format, const std::vector<float>& values) {
  const std::string out = Fields(format, values);
  std::string expected;
  std::size_t next = 0;
  for (std::size_t i = 0; i < format.size();) {
    if (format[i] != '#') {
      expected += format[i++];
      continue;
    }
    std::size_t width = 0;
    while (i < format.size() && format[i] == '#') ++width, ++i;
    if (next < values.size()) {
      const std::string field = FormatFields(std::string(width, '#'), {values[next]});
      CheckField(values[next], width, field);
      expected += field;
      ++next;
    } else {
      expected.append(width, ' ');
    }
  }
  if (out != expected)
    Fail("a format is not its literal bytes and fields", values.empty() ? 0 : values[0], out);
}

// The stage line: whatever the numbers, both ｰ marks survive, and a line of numbers that fit
// keeps them in columns 6 and 8.
void CheckStageLine(const std::vector<float>& values) {
  static const std::string kStageFormat = "#####\xB0#\xB0#";  // "#####ｰ#ｰ#" in Shift-JIS
  const std::string out = Fields(kStageFormat, values);
  std::size_t marks = 0;
  for (const char c : out) marks += static_cast<unsigned char>(c) == 0xB0;
  const float first = values.empty() ? 0 : values[0];
  if (marks != 2) Fail("the stage line lost a ｰ mark", first, out);
  if (out.find('%') == std::string::npos &&
      (out.size() != 9 || out[5] != '\xB0' || out[7] != '\xB0'))
    Fail("the stage line's marks moved", first, out);
}

}  // namespace

// Input: up to three floats' bit patterns, then the format's bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  std::vector<float> values;
  std::size_t at = 0;
  while (values.size() < 3 && at + 4 <= size) {
    values.push_back(FloatAt(data + at));
    at += 4;
  }
  for (const float v : values) CheckNumber(v);
  CheckStageLine(values);
  // The count of values comes from the first byte, so formats with spare fields are tried too.
  values.resize(std::min<std::size_t>(values.size(), data[0] % 4));
  const std::string_view format(reinterpret_cast<const char*>(data + at), size - at);
  if (format.size() <= 256) CheckFormat(format, values);
  return 0;
}

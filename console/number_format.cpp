// How numbers are written on the text layer: the standard number format and formatted fields.
#include "console/number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <string_view>

namespace morbane {

namespace {

constexpr int kDigits = 7;  // significant digits of a printed number

// A positive number rounded to 7 significant digits: digits[0].digits[1..] x 10^exponent,
// with no trailing zeros in digits.
struct Rounded {
  std::string digits;
  int exponent = 0;
};

// Rounds a finite positive value at the seventh significant digit, halves away from zero. The
// value is first written out exactly (a float needs far fewer than 160 digits), so the eighth
// digit is the true one and not already rounded.
Rounded RoundToSeven(double magnitude) {
  char buffer[200];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, 160);
  const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
  const std::size_t e_pos = text.find('e');

  std::string digits;
  for (std::size_t i = 0; i < e_pos && digits.size() < kDigits + 1; ++i) {
    if (text[i] != '.') digits.push_back(text[i]);
  }
  digits.resize(kDigits + 1, '0');
  int exponent = 0;
  std::from_chars(text.data() + e_pos + (text[e_pos + 1] == '+' ? 2 : 1), text.data() + text.size(),
                  exponent);

  const bool round_up = digits[kDigits] >= '5';
  digits.resize(kDigits);
  if (round_up) {
    int i = kDigits - 1;
    while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9') {
      digits[static_cast<std::size_t>(i)] = '0';
      --i;
    }
    if (i >= 0) {
      ++digits[static_cast<std::size_t>(i)];
    } else {
      digits = "1";  // 9999999.5 becomes 1000000 x 10: one digit up
      ++exponent;
    }
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  return {digits, exponent};
}

// "1.234568E+07": the first digit, the others after a point, then E, sign and two or more
// exponent digits.
std::string ExponentForm(const Rounded& r) {
  std::string out(1, r.digits[0]);
  if (r.digits.size() > 1) {
    out += '.';
    out.append(r.digits, 1);
  }
  out += 'E';
  out += r.exponent < 0 ? '-' : '+';
  const int magnitude = std::abs(r.exponent);
  if (magnitude < 10) out += '0';
  out += std::to_string(magnitude);
  return out;
}

// The digits of the standard format without its sign column and trailing space: plain digits
// when the number fits in 7 digit positions (counting the zeros after a point), otherwise the
// exponent form.
std::string NumberBody(double magnitude) {
  const Rounded r = RoundToSeven(magnitude);
  const int n = static_cast<int>(r.digits.size());
  const int e = r.exponent;
  const int positions = e >= 0 ? std::max(e + 1, n) : -e - 1 + n;
  if (positions > kDigits) return ExponentForm(r);

  if (e < 0) return "." + std::string(static_cast<std::size_t>(-e - 1), '0') + r.digits;
  const auto whole = static_cast<std::size_t>(e + 1);
  if (r.digits.size() <= whole) return r.digits + std::string(whole - r.digits.size(), '0');
  return r.digits.substr(0, whole) + "." + r.digits.substr(whole);
}

// The game never prints these; they are written as words rather than crashing.
std::string NonFiniteBody(float value) {
  return std::isnan(value) ? "NAN" : "INF";
}

// Halves away from zero, worked out here: the C library's round() is not exact everywhere (MinGW's
// takes 0.49999997 up to 1).
double RoundHalfAway(double value) {
  const double whole = std::trunc(value);
  return std::fabs(value - whole) >= 0.5 ? whole + std::copysign(1.0, value) : whole;
}

// One field of a format: the value rounded to a whole number, right-aligned, or a "%" and the
// whole number when it does not fit, or a "%" and the exponent form when it would overrun the
// field by more than four columns.
std::string FieldText(float value, std::size_t width) {
  if (!std::isfinite(value)) {
    return std::string("%") + (std::signbit(value) && !std::isnan(value) ? "-" : "") +
           NonFiniteBody(value);
  }
  const double whole = RoundHalfAway(value);
  const bool negative = whole < 0;  // -0.4 rounds to -0, which prints as 0
  const double magnitude = std::fabs(whole);

  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::fixed, 0);
  std::string full = negative ? "-" : "";
  full.append(buffer, result.ptr);

  if (full.size() <= width) return std::string(width - full.size(), ' ') + full;
  if (full.size() - width <= 4) return "%" + full;
  return std::string("%") + (negative ? "-" : "") + ExponentForm(RoundToSeven(magnitude));
}

}  // namespace

std::string FormatNumber(float value) {
  const char sign = std::signbit(value) && !std::isnan(value) ? '-' : ' ';
  if (!std::isfinite(value)) return sign + NonFiniteBody(value) + ' ';
  const double exact = static_cast<double>(value);
  if (exact == 0) return " 0 ";  // negative zero too
  return sign + NumberBody(std::fabs(exact)) + ' ';
}

std::string FormatFields(std::string_view sjis_format, std::initializer_list<float> values) {
  // "#" is never the second byte of a two-byte Shift-JIS character, so the format can be
  // scanned byte by byte.
  std::string out;
  auto next = values.begin();
  std::size_t i = 0;
  while (i < sjis_format.size()) {
    if (sjis_format[i] != '#') {
      out += sjis_format[i++];
      continue;
    }
    std::size_t width = 0;
    while (i < sjis_format.size() && sjis_format[i] == '#') {
      ++width;
      ++i;
    }
    if (next == values.end()) {
      out.append(width, ' ');  // a field without a value stays blank
    } else {
      out += FieldText(*next++, width);
    }
  }
  return out;
}

}  // namespace morbane

// What the browser build's older C++ library lacks of C++20 that the game's sources use.
//
// The browser build links libc++ 13, which has only the integer conversions of <charconv> and
// no std::bit_cast. This header, put in front of every source of that build, adds them: the
// number formats and the number input convert floats on top of the C library, whose printf
// writes the exact decimal digits and whose strtof rounds correctly, and whose one locale is
// "C". The native build never sees this file.
#pragma once

#include <charconv>

#if defined(__EMSCRIPTEN__) && defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>

namespace std {

template <typename To, typename From>
requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> &&
         is_trivially_copyable_v<From>) To bit_cast(const From& from)
noexcept {
  To to;
  std::memcpy(&to, &from, sizeof to);
  return to;
}

// Like printf with %.*e or %.*f, which is what these overloads are defined to give.
inline to_chars_result to_chars(char* first, char* last, double value, chars_format format,
                                int precision) {
  const char* conversion = format == chars_format::scientific ? "%.*e"
                           : format == chars_format::fixed    ? "%.*f"
                           : format == chars_format::hex      ? "%.*a"
                                                              : "%.*g";
  string text(static_cast<size_t>(std::snprintf(nullptr, 0, conversion, precision, value)), '\0');
  std::snprintf(text.data(), text.size() + 1, conversion, precision, value);
  if (format == chars_format::hex && text.size() >= 2 && text[0] != '-') text.erase(0, 2);
  if (format == chars_format::hex && text.size() >= 3 && text[0] == '-') text.erase(1, 2);
  if (static_cast<size_t>(last - first) < text.size()) return {last, errc::value_too_large};
  return {first + text.copy(first, text.size()), errc()};
}

namespace morbane_web {

// The pattern that from_chars accepts: an optional minus, then digits with an optional point and,
// for the decimal formats, an optional exponent; no spaces, no plus sign, no 0x prefix.
inline const char* ScanFloat(const char* first, const char* last, chars_format format,
                             bool& nonzero) {
  const bool hex = format == chars_format::hex;
  const auto is_digit = [hex](char c) {
    return (c >= '0' && c <= '9') || (hex && ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'));
  };
  const char* p = first;
  if (p != last && *p == '-') ++p;
  const char* digits = p;
  nonzero = false;
  while (p != last && is_digit(*p)) nonzero |= *p++ != '0';
  if (p != last && *p == '.') {
    ++p;
    while (p != last && is_digit(*p)) nonzero |= *p++ != '0';
  }
  if (p == digits || (p == digits + 1 && *digits == '.')) return nullptr;
  const char mark = hex ? 'p' : 'e';
  if (p != last && (*p | 0x20) == mark && format != chars_format::fixed) {
    const char* q = p + 1;
    if (q != last && (*q == '+' || *q == '-')) ++q;
    if (q != last && *q >= '0' && *q <= '9') {
      while (q != last && *q >= '0' && *q <= '9') ++q;
      p = q;
    }
  }
  return p;
}

inline from_chars_result ParseFloat(const char* first, const char* last, float& value,
                                    chars_format format) {
  bool nonzero = false;
  const char* end = ScanFloat(first, last, format, nonzero);
  if (end == nullptr) return {first, errc::invalid_argument};
  string text(first, end);
  if (format == chars_format::hex) text.insert(text[0] == '-' ? 1 : 0, "0x");
  const float parsed = std::strtof(text.c_str(), nullptr);
  // Too large, or so small that nothing but zero is left: out of range, value untouched.
  // A subnormal result is a number like any other.
  if (std::isinf(parsed) || (parsed == 0 && nonzero)) return {end, errc::result_out_of_range};
  value = parsed;
  return {end, errc()};
}

}  // namespace morbane_web

inline from_chars_result from_chars(const char* first, const char* last, float& value,
                                    chars_format format = chars_format::general) {
  return morbane_web::ParseFloat(first, last, value, format);
}

}  // namespace std

#endif

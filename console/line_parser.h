// Reading a typed answer as a number, the way the number input and the value of a text do.
#pragma once

#include <optional>
#include <string_view>

namespace morbane {

// Parses a whole typed line: leading spaces, an optional sign, digits with an optional decimal
// point, an optional exponent (E or D and an optionally signed whole number), or the &H
// (hexadecimal) and &O (octal) forms; trailing spaces. An empty line is 0. Gives nothing when
// anything else follows the number or the number is too large for single precision.
std::optional<float> ParseAnswer(std::string_view line);

// The number that a text begins with, by the same syntax; 0 when it begins with no number.
// A number too large for single precision gives the largest float of its sign.
float TextValue(std::string_view text);

}  // namespace morbane

// How numbers are written on the text layer: the standard number format and formatted fields.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace morbane {

// The standard number format: a sign character (space, or "-"), at most 7 significant digits
// with no trailing zeros, no leading zero before a point, exponent form with "E" when the value
// needs more than 7 digits, then one space. 12 gives " 12 ", -3 gives "-3 ", 0.5 gives " .5 ",
// 12345678 gives " 1.234568E+07 ". The float's exact value is rounded at the seventh digit,
// halves away from zero.
std::string FormatNumber(float value);

// Fills the fields of a format such as "#####ｰ#ｰ#" (Shift-JIS) with the values in turn: each
// run of "#" is a right-aligned field of the value rounded to a whole number (halves away from
// zero); every other byte is copied. A value that needs more columns than its field gets a "%"
// and is written in full ("%123456"); one more than four columns too wide gets a "%" and the
// exponent form of the standard format ("%1.234568E+10"). A field without a value is blank.
std::string FormatFields(std::string_view sjis_format, std::initializer_list<float> values);

}  // namespace morbane

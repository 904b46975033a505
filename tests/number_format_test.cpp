// Tests of the standard number format and of formatted fields such as the stage line.
#include "console/number_format.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace morbane {
namespace {

struct NumberCase {
  float value;
  const char* text;
};

void ExpectFormats(const std::vector<NumberCase>& cases) {
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FormatNumber(c.value), c.text);
  }
}

TEST(FormatNumberTest, WholeNumbersAndSigns) {
  ExpectFormats({
      {5, " 5 "},
      {-3, "-3 "},
      {0, " 0 "},
      {-0.0f, " 0 "},
      {12, " 12 "},
      {100, " 100 "},
      {-32768, "-32768 "},
      {1234567, " 1234567 "},
      {9999999, " 9999999 "},
  });
}

TEST(FormatNumberTest, FractionsHaveNoLeadingZero) {
  ExpectFormats({
      {0.5f, " .5 "},
      {-0.25f, "-.25 "},
      {2.5f, " 2.5 "},
      {0.01f, " .01 "},
      {0.0001f, " .0001 "},
      {0.1234567f, " .1234567 "},
      {123.456f, " 123.456 "},  // the float is 123.456001..., rounded at the seventh digit
      {1.0f / 3.0f, " .3333333 "},
      {0.3335753083229065f, " .3335753 "},
  });
}

// Exponent form as soon as the plain form would need more than seven digit positions,
// counting the zeros after the point.
TEST(FormatNumberTest, ExponentFormBeyondSevenDigits) {
  ExpectFormats({
      {12345678, " 1.234568E+07 "},
      {10000000, " 1E+07 "},
      {-12345678, "-1.234568E+07 "},
      {1e20f, " 1E+20 "},
      {0.03333333f, " 3.333333E-02 "},
      // The float nearest 1/30 is 0.0333333350718..., which rounds up at the seventh digit.
      {1.0f / 30.0f, " 3.333334E-02 "},
      {0.001234567f, " 1.234567E-03 "},
      {1e-7f, " .0000001 "},
      {1.5e-7f, " 1.5E-07 "},
      {1e-8f, " 1E-08 "},
      {-2.5e-10f, "-2.5E-10 "},
  });
}

// Rounding at the seventh digit may carry into a new digit, which can move the number into
// the other form.
TEST(FormatNumberTest, RoundingCarries) {
  ExpectFormats({
      {0.0099999998f, " .01 "},
      {9.99999975e-6f, " .00001 "},
      {99999997952.0f, " 1E+11 "},
      {9.9999998e-5f, " .0001 "},
      {-9.9999998e-5f, "-.0001 "},
  });
}

// Halves at the eighth digit round away from zero; the float's exact value decides, so a value
// just below a half rounds down.
TEST(FormatNumberTest, HalvesRoundAwayFromZero) {
  ExpectFormats({
      {1234567.5f, " 1234568 "},
      {1234568.5f, " 1234569 "},
      {-1234568.5f, "-1234569 "},
      {std::nextafter(1234568.5f, 0.0f), " 1234568 "},
  });
}

TEST(FormatNumberTest, ExtremesOfSinglePrecision) {
  ExpectFormats({
      {FLT_MAX, " 3.402823E+38 "},
      {-FLT_MAX, "-3.402823E+38 "},
      {FLT_MIN, " 1.175494E-38 "},
      {std::numeric_limits<float>::denorm_min(), " 1.401298E-45 "},
      {-std::numeric_limits<float>::denorm_min(), "-1.401298E-45 "},
  });
}

// The game never prints these, but they must come out as something readable.
TEST(FormatNumberTest, NonFiniteValuesArePrintedAsWords) {
  ExpectFormats({
      {std::numeric_limits<float>::infinity(), " INF "},
      {-std::numeric_limits<float>::infinity(), "-INF "},
      {std::numeric_limits<float>::quiet_NaN(), " NAN "},
  });
}

// Every float is printed as a sign column, a number and one trailing space, never longer than
// the widest exponent form.
TEST(FormatNumberTest, EveryLayoutIsWellFormed) {
  for (std::uint32_t bits = 0; bits < 0x7F800000u; bits += 0x00012345u) {
    for (const std::uint32_t sign : {0u, 0x80000000u}) {
      const float value = std::bit_cast<float>(bits | sign);
      const std::string text = FormatNumber(value);
      SCOPED_TRACE(text);
      ASSERT_GE(text.size(), 3u);
      ASSERT_LE(text.size(), 14u);  // "-1.234567E-45 "
      ASSERT_EQ(text.front(), value < 0 ? '-' : ' ');
      ASSERT_EQ(text.back(), ' ');
      ASSERT_NE(text[1], ' ');
      // Reading the digits back gives the value to within the seventh digit.
      const double back = std::stod(text.substr(0, text.size() - 1));
      ASSERT_NEAR(back, value, std::abs(static_cast<double>(value)) * 6e-7);
    }
  }
}

struct FieldsCase {
  const char* format;
  std::vector<float> values;
  const char* text;
};

// Formats and texts below write the prolonged-sound mark as "ｰ" for reading; the text layer
// holds it as the single Shift-JIS byte B0.
std::string Sjis(std::string text) {
  const std::string mark = "ｰ";
  for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at)) {
    text.replace(at, mark.size(), "\xB0");
  }
  return text;
}

std::string Fields(const std::string& format, const std::vector<float>& values) {
  switch (values.size()) {
    case 0:
      return FormatFields(format, {});
    case 1:
      return FormatFields(format, {values[0]});
    case 2:
      return FormatFields(format, {values[0], values[1]});
    default:
      return FormatFields(format, {values[0], values[1], values[2]});
  }
}

void ExpectFields(const std::vector<FieldsCase>& cases) {
  for (const FieldsCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Fields(Sjis(c.format), c.values), Sjis(c.text));
  }
}

constexpr const char* kStageLine = "#####ｰ#ｰ#";

TEST(FormatFieldsTest, StageLine) {
  ExpectFields({
      {kStageLine, {7, 4, 1}, "    7ｰ4ｰ1"},
      {kStageLine, {123, 6, 3}, "  123ｰ6ｰ3"},
      {kStageLine, {983, 6, 3}, "  983ｰ6ｰ3"},
      {kStageLine, {32767, 8, 5}, "32767ｰ8ｰ5"},
      {kStageLine, {0, 4, 1}, "    0ｰ4ｰ1"},
      {kStageLine, {-5, 6, 3}, "   -5ｰ6ｰ3"},
      {kStageLine, {-9999, 6, 3}, "-9999ｰ6ｰ3"},
  });
}

TEST(FormatFieldsTest, RoundsHalvesAwayFromZero) {
  ExpectFields({
      {kStageLine, {2.5f, 4, 1}, "    3ｰ4ｰ1"},
      {kStageLine, {-2.5f, 4, 1}, "   -3ｰ4ｰ1"},
      {kStageLine, {4.5f, 4, 1}, "    5ｰ4ｰ1"},
      {kStageLine, {0.49999997f, 4, 1}, "    0ｰ4ｰ1"},
      {kStageLine, {-0.4f, 4, 1}, "    0ｰ4ｰ1"},
      {kStageLine, {982.6f, 6.4f, 2.5f}, "  983ｰ6ｰ3"},
  });
}

// A number wider than its field is written in full after "%", and the rest of the format
// follows it; more than four columns too wide, it is written in exponent form.
TEST(FormatFieldsTest, OverflowingFields) {
  ExpectFields({
      {kStageLine, {100000, 4, 1}, "%100000ｰ4ｰ1"},
      {kStageLine, {123456, 6, 3}, "%123456ｰ6ｰ3"},
      {kStageLine, {-99999, 6, 3}, "%-99999ｰ6ｰ3"},
      {kStageLine, {123456789.0f, 6, 3}, "%123456792ｰ6ｰ3"},  // nine columns: still in full
      {kStageLine, {-12345678, 6, 3}, "%-12345678ｰ6ｰ3"},
      {kStageLine, {1234567890.0f, 6, 3}, "%1.234568E+09ｰ6ｰ3"},
      {kStageLine, {-123456789.0f, 6, 3}, "%-1.234568E+08ｰ6ｰ3"},
      {kStageLine, {1e30f, 6, 3}, "%1E+30ｰ6ｰ3"},
      {kStageLine, {-FLT_MAX, 6, 3}, "%-3.402823E+38ｰ6ｰ3"},
      {kStageLine, {7, 10, 3}, "    7ｰ%10ｰ3"},
      {"#", {123456}, "%1.23456E+05"},
      {"#", {99999}, "%99999"},
  });
}

TEST(FormatFieldsTest, OtherFormats) {
  ExpectFields({
      {"No fields", {1}, "No fields"},
      {"", {1}, ""},
      {"##", {}, "  "},  // a field without a value stays blank
      {kStageLine, {7}, "    7ｰ ｰ "},
      {"# and #", {1, 2, 3}, "1 and 2"},  // values without a field are not printed
  });
  // A full-width character (here "あ", 82 A0) is copied whole.
  EXPECT_EQ(FormatFields("\x82\xA0###", {42}), "\x82\xA0 42");
}

}  // namespace
}  // namespace morbane

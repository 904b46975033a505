// Tests of reading typed answers and the values of texts as numbers.
#include "console/line_parser.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace morbane {
namespace {

// Checks the two ways the console turns text into a float. ParseAnswer reads a whole typed line
// and gives no value when the line is malformed or too large, while TextValue reads only the
// number a text begins with and always yields a float. The answer tests are tables run through two
// helpers, one for accepted lines and one for rejected ones; the last test ties both functions
// together on lines that ParseAnswer accepts.
struct AnswerCase {
  std::string line;
  float value;
};

// Values are compared exactly, so an answer one float step away fails. The assertion guards the
// dereference below; when it fails it leaves this helper, and the later cases of that table do not
// run.
void ExpectAccepted(const std::vector<AnswerCase>& cases) {
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE("line \"" + c.line + "\"");
    const std::optional<float> answer = ParseAnswer(c.line);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, c.value);
  }
}

void ExpectRejected(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    SCOPED_TRACE("line \"" + line + "\"");
    EXPECT_FALSE(ParseAnswer(line).has_value());
  }
}

TEST(ParseAnswerTest, EmptyAndBlankLinesAreZero) {
  ExpectAccepted({{"", 0}, {" ", 0}, {"     ", 0}});
}

TEST(ParseAnswerTest, DecimalNumbers) {
  ExpectAccepted({
      {"6", 6},
      {" 6", 6},
      {"6   ", 6},
      {"  +7 ", 7},
      {"-7", -7},
      {"4.0", 4},
      {"8.00", 8},
      {"2.5", 2.5f},
      {".5", 0.5f},
      {"5.", 5},
      {"-.25", -0.25f},
      {"0", 0},
      {"09", 9},
      {"0000000000000000000000000000000000000001", 1},
      {"32767", 32767},
      {"0.1", 0.1f},
  });
}

// D marks an exponent just as E does. A zero mantissa stays 0 under a huge exponent, and a number
// too small for a float is accepted as 0, whereas one too large is rejected.
TEST(ParseAnswerTest, Exponents) {
  ExpectAccepted({
      {"1e3", 1000},
      {"1E3", 1000},
      {"1E+3", 1000},
      {"25e-1", 2.5f},
      {"1d2", 100},
      {"1D-2", 0.01f},
      {".5E1", 5},
      {"1e0000000000000000000000000000003", 1000},
      {"0e99999999999999999999", 0},
      {"1e-99999999999999999999", 0},
      {"1e-50", 0},
  });
}

TEST(ParseAnswerTest, HexadecimalAndOctal) {
  ExpectAccepted({
      {"&HFF", 255},
      {"&hff", 255},
      {"&H0", 0},
      {"&H7fFf", 32767},
      {"-&HFF", -255},
      {" &H10 ", 16},
      {"&O17", 15},
      {"&o17", 15},
      {"&O777", 511},
      {"+&O10", 8},
      {"&H000000000000000000000000000000000000000000001", 1},
  });
}

// The answer is rounded once, correctly, to single precision.
TEST(ParseAnswerTest, RoundsCorrectlyToSinglePrecision) {
  // From 2^24 = 16777216 upward, floats lie 2 apart, so 16777217 is a tie and goes to 16777216.
  // The 1 far behind the decimal point breaks that tie upward to 16777218; rounding to double
  // first would lose it.
  ExpectAccepted({
      {"16777217", 16777216},  // a tie goes to the even neighbour
      {"16777219", 16777220},
      {"16777217.000000000000000000000001", 16777218},
      {"3.4028235e38", FLT_MAX},
      {"340282346638528859811704183484516925440", FLT_MAX},
      {"1.17549435e-38", FLT_MIN},
      {"1e-45", std::numeric_limits<float>::denorm_min()},
      {"&HFFFFFFFF", 4294967296.0f},
      {"&H1000001", 16777216},
      {"&H1000003", 16777220},
      {"&O100000001", 16777216},
      {"&O100000003", 16777220},
      {"&HFFFFFF" + std::string(26, '0'), FLT_MAX},
  });
}

TEST(ParseAnswerTest, RejectsWhatFollowsTheNumber) {
  ExpectRejected({
      "12abc",
      "1,2",
      "1,",
      ",1",
      "1 2",
      "6 x",
      "1e",
      "1e+",
      "1.2.3",
      "--1",
      "+-1",
      "&HFG",
      "&O8",
      "&O18",
      "\x82\x4F",  // a full-width digit is not a digit
      "5\x82\x4F",
  });
}

TEST(ParseAnswerTest, RejectsWhatIsNoNumber) {
  ExpectRejected({"abc", "-", "+", ".", "-.", "e5", "&H", "&O", "&", "&X1", "H", "- 5"});
}

// The largest float is about 3.40282347e38 and the midpoint to 2^128 about 3.40282357e38, so
// 3.4028235e38 is still accepted but 3.4028236e38 is not. FFFFFF8 with 25 zeros is exactly that
// midpoint, and the tie goes to 2^128.
TEST(ParseAnswerTest, RejectsNumbersTooLargeForSinglePrecision) {
  ExpectRejected({
      "1e39", "-1e39", "3.4028236e38", "1e99999999999999999999", "1" + std::string(39, '0'),
      "&H1" + std::string(32, '0'), "&H" + std::string(1000, 'F'), "&O4" + std::string(42, '0'),
      "&HFFFFFF8" + std::string(25, '0'),  // rounds up to 2^128
  });
}

struct TextCase {
  std::string text;
  float value;
};

// Reading stops at the first character that cannot continue the number: "&O78" gives 7, and "1e+"
// gives 1 because an exponent without digits is dropped. With no number at the start the value is
// 0.
TEST(TextValueTest, TheNumberATextBeginsWith) {
  const std::vector<TextCase> cases = {
      {"12", 12},      {"0", 0},      {"H", 0},   {"09", 9},    {"", 0},        {" ", 0},
      {"\x1B", 0},     {"12abc", 12}, {"1,2", 1}, {"5 6", 5},   {" 6", 6},      {"12:34:56", 12},
      {"-.5x", -0.5f}, {"1e", 1},     {"1e+", 1}, {"2E1x", 20}, {"&HFFZ", 255}, {"&O78", 7},
      {"&H", 0},       {"-", 0},      {".", 0},   {"abc12", 0},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE("text \"" + c.text + "\"");
    EXPECT_EQ(TextValue(c.text), c.value);
  }
}

// The game never takes the value of such a text; it gives the largest float, not infinity.
TEST(TextValueTest, TooLargeStaysFinite) {
  EXPECT_EQ(TextValue("1e39"), FLT_MAX);
  EXPECT_EQ(TextValue("-1e39 and more"), -FLT_MAX);
  EXPECT_EQ(TextValue("&H" + std::string(100, 'F')), FLT_MAX);
}

// Parsing the whole line and taking the value of its beginning agree whenever the line is
// accepted.
TEST(TextValueTest, AgreesWithAcceptedAnswers) {
  for (const std::string line : {"6", " -2.5 ", "1D-2", "&HFF", "&O17", "16777219", "1e-45"}) {
    SCOPED_TRACE(line);
    const std::optional<float> answer = ParseAnswer(line);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(TextValue(line), *answer);
  }
}

}  // namespace
}  // namespace morbane

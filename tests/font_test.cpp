// Tests of the text layer's font against the unifont glyphs it was converted from.
#include "console/font.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "console/sjis.h"

#ifndef MORBANE_UNIFONT_HEX
// Defining this macro when compiling points the test at another copy of the glyph file; this path
// is only the fallback.
#define MORBANE_UNIFONT_HEX "/usr/share/unifont/unifont_jp.hex"
#endif

namespace morbane {
namespace {

// The unifont glyphs of a few code points, each row as a number, bit 7 (or 15) the leftmost.
struct Reference {
  // Always 16 entries, top row first. A narrow glyph uses the low 8 bits of each, a wide one all
  // 16.
  std::vector<std::uint16_t> rows;
  bool wide = false;
};

// Scans the whole file of "code:digits" lines and keeps just the wanted code points. A file that
// cannot be opened gives an empty map and an absent code point no entry, so callers check before
// they use a glyph.
std::map<char32_t, Reference> ReadReference(const std::vector<char32_t>& wanted) {
  std::map<char32_t, Reference> found;
  std::ifstream in(MORBANE_UNIFONT_HEX);
  std::string line;
  while (std::getline(in, line)) {
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    const char32_t code = static_cast<char32_t>(std::stoul(line.substr(0, colon), nullptr, 16));
    bool is_wanted = false;
    for (char32_t w : wanted) is_wanted = is_wanted || w == code;
    if (!is_wanted) continue;
    // A wide glyph has 16 rows of 4 hex digits, 64 in all, and a narrow one 16 rows of 2. Cutting
    // at 64 keeps anything after a wide glyph's digits from spoiling the size test below.
    const std::string hex = line.substr(colon + 1, 64);
    Reference ref;
    ref.wide = hex.size() == 64;
    const std::size_t digits = ref.wide ? 4 : 2;
    for (std::size_t r = 0; r < 16; ++r) {
      ref.rows.push_back(
          static_cast<std::uint16_t>(std::stoul(hex.substr(r * digits, digits), nullptr, 16)));
    }
    found[code] = ref;
  }
  return found;
}

// The Shift-JIS code of one character, as GlyphFor takes it.
std::uint16_t CodeOf(const char* utf8) {
  const std::string sjis = Sjis(utf8);
  // The cast matters where char is signed: byte 0xB0 would otherwise widen to 0xFFB0 and look like
  // a two-byte code.
  if (sjis.size() == 1) return static_cast<unsigned char>(sjis[0]);
  EXPECT_EQ(sjis.size(), 2u) << utf8;
  return static_cast<std::uint16_t>(static_cast<unsigned char>(sjis[0]) << 8 |
                                    static_cast<unsigned char>(sjis[1]));
}

// Brings both glyph layouts to the form of Reference::rows: a narrow glyph has one byte a row, a
// full-width one two, left cell first, so row 3 is bytes 6 and 7.
std::uint16_t Row(const Glyph& g, int r) {
  if (!g.full_width) return g.rows[r];
  return static_cast<std::uint16_t>(g.rows[2 * r] << 8 | g.rows[2 * r + 1]);
}

bool HasInk(const Glyph& g) {
  for (int i = 0; i < (g.full_width ? 32 : 16); ++i) {
    if (g.rows[i] != 0) return true;
  }
  return false;
}

struct Sample {
  const char* utf8;
  char32_t unicode;
  bool full_width;
};

const Sample kSamples[] = {
    {"A", U'A', false},      {"0", U'0', false},      {"%", U'%', false},
    {"?", U'?', false},      {"<", U'<', false},      {"\\", U'\\', false},
    {"~", U'~', false},      {"ｰ", U'\uFF70', false}, {"ﾗ", U'\uFF97', false},
    {"完", U'\u5B8C', true}, {"「", U'\u300C', true}, {"／", U'\uFF0F', true},
    {"ギ", U'\u30AE', true}, {"＼", U'\uFF3C', true}, {"ム", U'\u30E0', true},
};

TEST(FontTest, GlyphsAreUnifontPixels) {
  std::vector<char32_t> wanted;
  for (const Sample& s : kSamples) wanted.push_back(s.unicode);
  const auto reference = ReadReference(wanted);
  // Stops here with the path in the message; otherwise an unreadable file would look like a
  // missing sample.
  ASSERT_FALSE(reference.empty()) << "cannot read " << MORBANE_UNIFONT_HEX;
  for (const Sample& s : kSamples) {
    SCOPED_TRACE(s.utf8);
    const auto it = reference.find(s.unicode);
    ASSERT_NE(it, reference.end());
    ASSERT_EQ(it->second.wide, s.full_width);
    const Glyph g = GlyphFor(CodeOf(s.utf8));
    ASSERT_EQ(g.full_width, s.full_width);
    // Keeps two blank glyphs from passing as equal.
    EXPECT_TRUE(HasInk(g));
    for (int r = 0; r < 16; ++r) EXPECT_EQ(Row(g, r), it->second.rows[r]) << "row " << r;
  }
}

// A full-width code whose unifont glyph is narrow is drawn centred over both cells.
TEST(FontTest, NarrowGlyphsAreCentredInTheirTwoCells) {
  const Sample narrow[] = {
      {"■", U'\u25A0', true},  // the black squares of the how-to-play heading
      {"Α", U'\u0391', true},
      {"Ж", U'\u0416', true},
  };
  std::vector<char32_t> wanted;
  for (const Sample& s : narrow) wanted.push_back(s.unicode);
  const auto reference = ReadReference(wanted);
  for (const Sample& s : narrow) {
    SCOPED_TRACE(s.utf8);
    const auto it = reference.find(s.unicode);
    ASSERT_NE(it, reference.end());
    ASSERT_FALSE(it->second.wide);
    const Glyph g = GlyphFor(CodeOf(s.utf8));
    ASSERT_TRUE(g.full_width);
    std::uint8_t left = 0;
    std::uint8_t right = 0;
    for (int r = 0; r < 16; ++r) {
      // Eight pixels centred in sixteen leave four free on each side: a row of 0xFF becomes
      // 0x0FF0.
      EXPECT_EQ(Row(g, r), it->second.rows[r] << 4) << "row " << r;
      // The rows are merged per cell, to show below that the glyph really reaches into both.
      left |= g.rows[2 * r];
      right |= g.rows[2 * r + 1];
    }
    EXPECT_NE(left, 0);
    EXPECT_NE(right, 0);
  }
  EXPECT_EQ(CodeOf("■"), 0x81A1);
}

TEST(FontTest, CodesWithoutACharacterAreBlankOfTheirWidth) {
  // Covers control codes, unused single bytes and lone lead bytes, then pairs with a lead or trail
  // byte out of range, and 0x84BF, whose bytes are in range but have no character. Width follows
  // from the code alone: anything above 0xFF counts as full width.
  const struct {
    std::uint16_t code;
    bool full_width;
  } blanks[] = {
      {0x00, false},  {0x0A, false},  {0x1B, false},  {0x20, false},  {0x7F, false},
      {0x80, false},  {0xA0, false},  {0xE0, false},  {0xFD, false},  {0xFF, false},
      {0x0141, true}, {0x8100, true}, {0x813F, true}, {0x817F, true}, {0x81FD, true},
      {0xA140, true}, {0xF040, true}, {0xFCFC, true}, {0xFFFF, true}, {0x84BF, true},
      {0x8140, true},  // the full-width space
  };
  for (const auto& b : blanks) {
    SCOPED_TRACE(testing::Message() << std::hex << b.code);
    const Glyph g = GlyphFor(b.code);
    ASSERT_NE(g.rows, nullptr);
    EXPECT_EQ(g.full_width, b.full_width);
    EXPECT_FALSE(HasInk(g));
  }
}

// Every character the converter knows has a glyph that draws something.
TEST(FontTest, EveryCharacterHasInk) {
  for (int byte = 0x21; byte <= 0xDF; ++byte) {
    if (byte >= 0x7F && byte <= 0xA0) continue;
    const Glyph g = GlyphFor(static_cast<std::uint16_t>(byte));
    EXPECT_FALSE(g.full_width) << std::hex << byte;
    EXPECT_TRUE(HasInk(g)) << std::hex << byte;
  }
  int characters = 0;
  for (int lead = 0x81; lead <= 0xEF; ++lead) {
    if (lead > 0x9F && lead < 0xE0) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (trail == 0x7F || (lead == 0x81 && trail == 0x40)) continue;
      // The braces make a string of two bytes; parentheses would take the lead byte as a repeat
      // count.
      const std::string code{static_cast<char>(lead), static_cast<char>(trail)};
      // The converter answers U+FFFD for a pair without a character, and such pairs must not
      // count.
      if (Utf8FromSjis(code) == "\uFFFD") continue;
      ++characters;
      const Glyph g = GlyphFor(static_cast<std::uint16_t>(lead << 8 | trail));
      EXPECT_TRUE(g.full_width) << std::hex << lead << ' ' << trail;
      EXPECT_TRUE(HasInk(g)) << std::hex << lead << ' ' << trail << ' ' << Utf8FromSjis(code);
    }
  }
  // Without this floor the loop would pass even if the converter knew no characters and every pair
  // were skipped.
  EXPECT_GT(characters, 6800);
}

}  // namespace
}  // namespace morbane

// Tests of the Shift-JIS conversion of the game's texts.
#include "console/sjis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morbane {
namespace {

// The game's own texts; a half-width character is one byte and one column, a full-width
// character two, so the byte count is the number of columns the text takes.
struct GameText {
  const char* utf8;
  std::size_t columns;
};

const GameText kGameTexts[] = {
    {"[HELP]キー操作解説", 18},
    {"10 key.....カーソル（赤ﾗﾝﾌﾟ）移動", 33},
    {"           転がす方向（青ﾗﾝﾌﾟ）決定", 35},
    {"Spece......転がす石決定", 23},
    {"[H]........ギブアップ", 21},
    {"[STOP].....強制終了", 19},
    {"#####ｰ#ｰ#", 9},
    {"　　　■■ 「MORBANE」の遊び方", 30},
    {"         石は転がることによって動きます。必ず、２マス先へ転がります。", 69},
    {"         途中のマスに石があれば消え、なければ、新たに石が生まれます。", 69},
    {"         ゲームが始まったら、[ESC]キーでキー操作の解説をします。", 64},
    {"強制終了しました　　<< MORBANE ver.1.00 >>   ", 45},
    {"再入力してください", 18},
    {"MORBANE ver 1.20", 16},
    {"       ／MORBANE ver1.00", 24},
};

TEST(SjisTest, GameTextsTakeTheirColumnsAndRoundTrip) {
  for (const GameText& t : kGameTexts) {
    SCOPED_TRACE(t.utf8);
    const std::string sjis = Sjis(t.utf8);
    EXPECT_EQ(sjis.size(), t.columns);
    EXPECT_EQ(sjis.find('?'), std::string::npos);
    EXPECT_EQ(Utf8FromSjis(sjis), t.utf8);
  }
}

TEST(SjisTest, CharactersHaveTheirShiftJisBytes) {
  const struct {
    const char* utf8;
    const char* sjis;
  } cases[] = {
      {"A<>()[].:-?%", "A<>()[].:-?%"},
      {"\\~", "\\~"},
      {"ｰ", "\xB0"},
      {"｡", "\xA1"},  // U+FF61, the first half-width katakana
      {"ﾟ", "\xDF"},  // U+FF9F, the last
      {"ﾗﾝﾌﾟ", "\xD7\xDD\xCC\xDF"},
      {"　", "\x81\x40"},
      {"■", "\x81\xA1"},
      {"「」", "\x81\x75\x81\x76"},
      {"／", "\x81\x5E"},
      {"完成", "\x8A\xAE\x90\xAC"},
      {"〜", "\x81\x60"},  // WAVE DASH, as SHIFT_JIS reads 0x8160
      {"～", "\x81\x60"},  // FULLWIDTH TILDE, as CP932 reads it
      {"①", "\x87\x40"},   // only in CP932
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(Sjis(c.utf8), c.sjis);
  }
}

// Every JIS X 0208 character and every half-width katakana comes back as the same bytes.
TEST(SjisTest, EveryJisCodeRoundTrips) {
  int characters = 0;
  for (int lead = 0x81; lead <= 0xEF; ++lead) {
    if (lead > 0x9F && lead < 0xE0) continue;
    // Rows 9..15 (leads 0x85..0x87) and 85..94 (0xEB..0xEF) are vendor extensions with
    // duplicate characters that need not come back to the same code.
    if ((lead >= 0x85 && lead <= 0x87) || lead >= 0xEB) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (trail == 0x7F) continue;
      const std::string code{static_cast<char>(lead), static_cast<char>(trail)};
      const std::string utf8 = Utf8FromSjis(code);
      if (utf8 == "\uFFFD") continue;
      ++characters;
      ASSERT_EQ(Sjis(utf8), code) << std::hex << lead << ' ' << trail;
    }
  }
  EXPECT_GT(characters, 6800);  // JIS X 0208 defines 6879 characters
  for (int byte = 0xA1; byte <= 0xDF; ++byte) {
    const std::string code(1, static_cast<char>(byte));
    const std::string utf8 = Utf8FromSjis(code);
    EXPECT_EQ(utf8.size(), 3u) << std::hex << byte;
    EXPECT_EQ(Sjis(utf8), code) << std::hex << byte;
  }
}

TEST(SjisTest, IsSjisLeadByte) {
  const std::vector<int> leads = {0x81, 0x9F, 0xE0, 0xEF, 0xFC};
  const std::vector<int> others = {0x00, 0x40, 0x7F, 0x80, 0xA0, 0xA1, 0xDF, 0xFD, 0xFF};
  for (int b : leads) EXPECT_TRUE(IsSjisLeadByte(static_cast<unsigned char>(b))) << b;
  for (int b : others) EXPECT_FALSE(IsSjisLeadByte(static_cast<unsigned char>(b))) << b;
}

TEST(SjisTest, BadUtf8BecomesQuestionMarks) {
  const struct {
    std::string utf8;
    std::string sjis;
  } cases[] = {
      {"ab\x80yz", "ab?yz"},         // stray continuation byte
      {"\xFF", "?"},                 // no UTF-8 byte at all
      {"a\xE5\xAE", "a?"},           // 完 cut short at the end
      {"\xE5\xAEyz", "?yz"},         // 完 cut short in the middle
      {"\xC0\xAF", "??"},            // overlong "/"
      {"\xED\xA0\x80", "???"},       // a surrogate
      {"\xF4\x90\x80\x80", "????"},  // above U+10FFFF
      {"é😀完", "??\x8A\xAE"},        // characters Shift-JIS lacks
      {std::string("\0\xE5", 2), std::string("\0?", 2)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Sjis(c.utf8), c.sjis) << c.utf8;
  }
}

TEST(SjisTest, BadShiftJisBecomesReplacementCharacters) {
  const struct {
    std::string sjis;
    std::string utf8;
  } cases[] = {
      {"\x80", "\uFFFD"},         {"\xA0", "\uFFFD"}, {"\xFD\xFE\xFF", "\uFFFD\uFFFD\uFFFD"},
      {"A\x81", "A\uFFFD"},        // lead byte at the end
      {"\x81 A", "\uFFFD A"},      // lead byte without its trail byte
      {"\x8A\x7F", "\uFFFD\x7F"},  // 0x7F is no trail byte
      {"\x84\xBF", "\uFFFD"},      // a free JIS cell
      {"\xB0\x8A\xAE", "ｰ完"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8FromSjis(c.sjis), c.utf8) << c.utf8;
  }
}

TEST(SjisTest, TypedTextBecomesOneKeyACharacter) {
  const struct {
    std::string utf8;
    std::vector<std::string> keys;
  } cases[] = {
      {"4", {"4"}},
      {"aZ1.5-&", {"a", "Z", "1", ".", "5", "-", "&"}},
      {"\x1b\r\x7f", {}},  // control characters make no key
      {"あｱ", {"\x82\xA0", "\xB1"}},
      {"", {}},
      {"?", {"?"}},
      // A cut-off character, and characters that Shift-JIS cannot hold, make no key: "?" is
      // the hint, which they must not give.
      {"\xE3\x81", {}},
      {"éèçà", {}},
      {"äöüß", {}},
      {"ñ2é", {"2"}},
  };
  for (const auto& c : cases) EXPECT_EQ(KeysFromText(c.utf8), c.keys) << c.utf8;
}

}  // namespace
}  // namespace morbane

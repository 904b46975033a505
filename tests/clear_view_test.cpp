// The clear view of the headless driver: large lamps, the picked stone marked, text that stands
// out, and every other pixel as the plain picture has it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "console/font.h"
#include "console/sjis.h"
#include "tests/child_process.h"
#include "tests/contrast.h"
#include "tests/e2e_harness.h"

namespace morbane::e2e {
namespace {

// One stage, set up by the quick start, played by `script`, in the plain or the clear view.
GameRun Play(const std::string& stage, const std::string& script, bool clear) {
  std::vector<std::string> args = {"--headless", "script.txt", "--stage", stage};
  if (clear) args.push_back("--clear-view");
  args.insert(args.end(), {"--screenshot", "final.png", "--text", "final.txt"});
  return RunGame(script, args);
}

// A character on the screen: its first cell and the ink of each of its cells, 16 rows of 8
// pixels, bit 7 the leftmost.
struct Inked {
  int row = 0, column = 0, cells = 1;
  std::array<std::array<std::uint8_t, 16>, 2> bits{};
};

std::vector<Inked> InkedCharacters(const Screen& s) {
  std::vector<Inked> found;
  for (int row = 1; row <= kRows; ++row) {
    const std::string sjis = Sjis(s.Row(row));
    int column = 1;
    for (std::size_t at = 0; at < sjis.size() && column <= kColumns;) {
      const auto lead = static_cast<unsigned char>(sjis[at]);
      const bool wide = IsSjisLeadByte(lead) && at + 1 < sjis.size();
      const std::uint16_t code =
          wide ? static_cast<std::uint16_t>(lead << 8 | static_cast<unsigned char>(sjis[at + 1]))
               : lead;
      const Glyph glyph = GlyphFor(code);
      Inked ink;
      ink.row = row;
      ink.column = column;
      ink.cells = wide ? 2 : 1;
      bool any = false;
      for (int y = 0; y < 16; ++y) {
        for (int half = 0; half < ink.cells; ++half) {
          ink.bits[half][y] = glyph.full_width ? glyph.rows[y * 2 + half] : glyph.rows[y];
          any = any || ink.bits[half][y] != 0;
        }
      }
      if (any) found.push_back(ink);
      column += ink.cells;
      at += wide ? 2 : 1;
    }
  }
  return found;
}

bool IsInk(const Inked& ink, int half, int gx, int gy) {
  return (ink.bits[half][gy] & (0x80 >> gx)) != 0;
}

// Every glyph pixel against every pixel of its cell that is not ink.
::testing::AssertionResult TextStandsOut(const Screen& s, double floor) {
  const std::vector<Inked> characters = InkedCharacters(s);
  if (characters.empty()) return ::testing::AssertionFailure() << "no text on the screen";
  for (const Inked& ink : characters) {
    for (int half = 0; half < ink.cells; ++half) {
      const int x0 = 8 * (ink.column - 1 + half), y0 = 16 * (ink.row - 1);
      std::set<Colour> strokes, ground;
      for (int gy = 0; gy < 16; ++gy)
        for (int gx = 0; gx < 8; ++gx)
          (IsInk(ink, half, gx, gy) ? strokes : ground).insert(s.Pixel(x0 + gx, y0 + gy));
      for (const Colour stroke : strokes) {
        for (const Colour back : ground) {
          if (Contrast(stroke, back) < floor)
            return ::testing::AssertionFailure()
                   << "row " << ink.row << ", column " << ink.column + half << ": ink " << std::hex
                   << stroke << " on " << back << std::dec << " has contrast "
                   << Contrast(stroke, back);
        }
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// The colours of the glyph pixels in text columns column .. column + width - 1 of a row.
std::set<Colour> InkIn(const Screen& s, int row, int column, int width) {
  std::set<Colour> colours;
  for (const Inked& ink : InkedCharacters(s)) {
    if (ink.row != row || ink.column < column || ink.column >= column + width) continue;
    for (int half = 0; half < ink.cells; ++half)
      for (int gy = 0; gy < 16; ++gy)
        for (int gx = 0; gx < 8; ++gx)
          if (IsInk(ink, half, gx, gy))
            colours.insert(s.Pixel(8 * (ink.column - 1 + half) + gx, 16 * (ink.row - 1) + gy));
  }
  return colours;
}

// Whether the box holds a block of `size` x `size` pixels all of `colour`.
bool HoldsBlock(const Screen& s, Box box, Colour colour, int size) {
  for (int y = box.y1; y + size - 1 <= box.y2; ++y)
    for (int x = box.x1; x + size - 1 <= box.x2; ++x)
      if (BoxIs(s, {x, y, x + size - 1, y + size - 1}, colour)) return true;
  return false;
}

// The two pixels of the gap that run round a square.
std::vector<Point> Ring(int x, int y) {
  const Box b = SquareBox(x, y);
  std::vector<Point> ring;
  for (int py = b.y1 - 2; py <= b.y2 + 2; ++py)
    for (int px = b.x1 - 2; px <= b.x2 + 2; ++px)
      if (px < b.x1 || px > b.x2 || py < b.y1 || py > b.y2) ring.push_back({px, py});
  return ring;
}

// An outline: the whole ring in one colour that stands out from the panel and the squares.
bool Outlined(const Screen& s, int x, int y) {
  const std::vector<Point> ring = Ring(x, y);
  const Colour colour = s.Pixel(ring.front());
  for (const Point p : ring)
    if (s.Pixel(p) != colour) return false;
  return Contrast(colour, kPanel) >= 3 && Contrast(colour, kSquareFace) >= 3;
}

// The ring of a square off the goal, in a colour of its own.
constexpr Colour kRingColour = 0x8000B0;

// Whether the plain picture's square (x, y) differs from the goal: its image against the goal
// panel's disc, both read from the picture.
bool OffTheGoal(const Screen& plain, int x, int y) {
  const char board = BoardOnScreen(plain)[y][x], goal = GoalOnScreen(plain)[y][x];
  return (board == 'o' || board == '.') && (board == 'o') != (goal == 'o');
}

// The two pictures' pixels of the box are the same, but where the clear one shows the ring.
bool SameButTheRing(const Screen& plain, const Screen& clear, Box box) {
  for (int y = box.y1; y <= box.y2; ++y)
    for (int x = box.x1; x <= box.x2; ++x)
      if (plain.Pixel(x, y) != clear.Pixel(x, y) && clear.Pixel(x, y) != kRingColour) return false;
  return true;
}

// The part of a square the large lamp leaves alone: right of it and below it (the ring of a
// square off the goal left out).
bool SameBesideTheLamp(const Screen& a, const Screen& b, int x, int y) {
  const Box box = SquareBox(x, y);
  return SameButTheRing(a, b, {box.x1 + 12, box.y1, box.x2, box.y2}) &&
         SameButTheRing(a, b, {box.x1, box.y1 + 12, box.x2, box.y2});
}

TEST(ClearView, PickedStoneShowsLargeLampsAnOutlineAndStrongText) {
  // Stage 2024-4-1: the cursor steps onto the stone on (3, 2), which may roll to (5, 2) alone.
  const std::string script = "key KP6\nkey Space\n";
  const GameRun plain = Play("2024-4-1", script, false);
  const GameRun clear = Play("2024-4-1", script, true);
  ASSERT_EQ(plain.status, 3) << plain.errors;
  ASSERT_EQ(clear.status, 3) << clear.errors;
  const Screen& p = plain.final;
  const Screen& c = clear.final;
  ASSERT_EQ(LampsOnScreen(p), Lamps({{{3, 2}, 'R'}, {{5, 2}, 'B'}}));
  EXPECT_EQ(c.lines, p.lines);

  // Each lit lamp fills at least 10 x 10 pixels of its square in its own colour.
  EXPECT_TRUE(HoldsBlock(c, SquareBox(3, 2), kRed, 10));
  EXPECT_TRUE(HoldsBlock(c, SquareBox(5, 2), kBlue, 10));
  EXPECT_FALSE(HoldsBlock(p, SquareBox(3, 2), kRed, 10));
  // ... with a dark edge between it and the square's face.
  const Box lamp = SquareBox(5, 2);
  EXPECT_LT(Luminance(c.Pixel(lamp.x1 + 11, lamp.y1 + 5)), 0.02);
  EXPECT_LT(Luminance(c.Pixel(lamp.x1 + 5, lamp.y1 + 11)), 0.02);
  // Unlit squares are as they were, but for the ring of a square off the goal.
  for (int x = 0; x < 8; ++x)
    for (int y = 0; y < 8; ++y)
      if (LampsOnScreen(p)[y][x] == '.') {
        if (OffTheGoal(p, x, y)) {
          EXPECT_TRUE(SameButTheRing(p, c, SquareBox(x, y)));
        } else {
          EXPECT_TRUE(SamePixels(p, c, SquareBox(x, y)));
        }
      }

  // The picked square is outlined; the target is not, and the plain picture has no outline.
  EXPECT_TRUE(Outlined(c, 3, 2));
  EXPECT_FALSE(Outlined(c, 5, 2));
  EXPECT_FALSE(Outlined(p, 3, 2));

  // Every character stands out from what lies under it; the plain picture's do not.
  EXPECT_TRUE(TextStandsOut(c, 4.5));
  EXPECT_FALSE(TextStandsOut(p, 4.5));
  // Hues are kept: the stage line stays red, the times stay yellow on the clock box.
  const std::set<Colour> stage_ink = InkIn(c, 11, 53, 9);
  ASSERT_FALSE(stage_ink.empty());
  for (const Colour k : stage_ink) {
    const Colour r = k >> 16, g = (k >> 8) & 0xFF, b = k & 0xFF;
    EXPECT_TRUE(r > 2 * g + 16 && r > 2 * b + 16) << std::hex << k;
  }
  EXPECT_EQ(InkIn(c, 22, 57, 8), std::set<Colour>{kYellow});

  // Nothing else changes: every pixel that differs lies in a square with a lit lamp or off the
  // goal, in the picked square's ring, in the goal panel's discs, or in a text cell that holds
  // ink.
  std::vector<bool> allowed(static_cast<std::size_t>(kWidth) * kHeight, false);
  const auto allow = [&](Box b) {
    for (int y = b.y1; y <= b.y2; ++y)
      for (int x = b.x1; x <= b.x2; ++x) allowed[static_cast<std::size_t>(y) * kWidth + x] = true;
  };
  allow(SquareBox(3, 2));
  allow(SquareBox(5, 2));
  for (int x = 0; x < 8; ++x)
    for (int y = 0; y < 8; ++y) {
      if (OffTheGoal(p, x, y)) allow(SquareBox(x, y));
      const Point disc = GoalDisc(x, y);
      allow({disc.x - 6, disc.y - 6, disc.x + 6, disc.y + 6});
    }
  for (const Point r : Ring(3, 2)) allow({r.x - 1, r.y - 1, r.x + 1, r.y + 1});
  for (const Inked& ink : InkedCharacters(p)) allow(TextCells(ink.row, ink.column, ink.cells));
  int stray = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (p.Pixel(x, y) != c.Pixel(x, y) && !allowed[static_cast<std::size_t>(y) * kWidth + x])
        ++stray;
  EXPECT_EQ(stray, 0);
}

TEST(ClearView, AHintLightsLargeLampsAndPicksNothing) {
  // Stage 2024-4-1 during the hint's second: its red and blue lamps are lit, but no stone is
  // picked, so no square is outlined.
  const std::string script = "type ?\nidle 5\n";
  const GameRun plain = Play("2024-4-1", script, false);
  const GameRun clear = Play("2024-4-1", script, true);
  ASSERT_EQ(plain.status, 3) << plain.errors;
  ASSERT_EQ(clear.status, 3) << clear.errors;
  const auto lamps = LampsOnScreen(plain.final);
  int red = 0, blue = 0;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      SCOPED_TRACE(::testing::Message() << "square (" << x << ", " << y << ")");
      if (lamps[y][x] == 'R') {
        ++red;
        EXPECT_TRUE(HoldsBlock(clear.final, SquareBox(x, y), kRed, 10));
      }
      if (lamps[y][x] == 'B') {
        ++blue;
        EXPECT_TRUE(HoldsBlock(clear.final, SquareBox(x, y), kBlue, 10));
      }
      EXPECT_FALSE(Outlined(clear.final, x, y));
    }
  }
  EXPECT_EQ(red, 1);
  EXPECT_EQ(blue, 1);
}

// A stone that can roll nowhere lights no lamp: the view marks it, outlined, until the pick ends.
struct PickCase {
  const char* name;
  std::string script;
  Point marked;    // the square marked as going nowhere; (-1, -1): none
  Point outlined;  // the square outlined; (-1, -1): none
};

TEST(ClearView, StoneThatCanRollNowhereIsMarkedUntilThePickEnds) {
  // Stage 1-4-3: the stones on (3, 3), (5, 3), (3, 5) and (5, 5) have nowhere to go; the one on
  // (4, 2) may roll to (2, 2). The cursor starts on (2, 2).
  const std::string to_stuck = "key KP6\nkey KP2\nkey Space\n";
  const Point none{-1, -1};
  const std::vector<PickCase> cases = {
      {"picked", to_stuck, {3, 3}, {3, 3}},
      {"keys without meaning keep the pick",
       to_stuck + "key Escape\nkey KP6\ntype H\n",
       {3, 3},
       {3, 3}},
      {"Space ends it", to_stuck + "key Space\n", none, none},
      {"keys typed at once", "type 62 \n", {3, 3}, {3, 3}},
      {"a hole, then the next stone", to_stuck + "key Space\ntype 6 6 \n", {5, 3}, {5, 3}},
      {"the key help's Space picks nothing", "key KP6\nkey KP2\nkey Escape\nkey Space\n", none,
       none},
      {"Space on a hole", "key KP6\nkey Space\n", none, none},
      {"a stone that can roll", "key KP6\nkey KP6\nkey Space\n", none, {4, 2}},
      {"a press on the stone", "click 200 240\n", {3, 3}, {3, 3}},
      {"a press on it again ends it", "click 200 240\nclick 200 240\n", none, none},
  };
  for (const PickCase& k : cases) {
    SCOPED_TRACE(k.name);
    const GameRun plain = Play("1-4-3", k.script, false);
    const GameRun clear = Play("1-4-3", k.script, true);
    ASSERT_EQ(plain.status, 3) << plain.errors;
    ASSERT_EQ(clear.status, 3) << clear.errors;
    for (int x = 0; x < 8; ++x) {
      for (int y = 0; y < 8; ++y) {
        SCOPED_TRACE(::testing::Message() << "square (" << x << ", " << y << ")");
        EXPECT_EQ(!SameBesideTheLamp(plain.final, clear.final, x, y),
                  x == k.marked.x && y == k.marked.y);
        EXPECT_EQ(Outlined(clear.final, x, y), x == k.outlined.x && y == k.outlined.y);
      }
    }
  }
}

TEST(ClearView, FlashGreenLampsAreDrawnLarge) {
  const std::string script = ToStageOne() + SolveStageOne();
  const GameRun plain = RunGame(
      script, {"--headless", "script.txt", "--screenshot", "final.png", "--text", "final.txt"});
  const GameRun clear = RunGame(script, {"--headless", "script.txt", "--clear-view", "--screenshot",
                                         "final.png", "--text", "final.txt"});
  ASSERT_EQ(plain.status, 3) << plain.errors;
  ASSERT_EQ(clear.status, 3) << clear.errors;
  const Screen& p = plain.final;
  const Screen& c = clear.final;
  // The flash has begun: every unlit spot glows the same green.
  const Colour green = p.Pixel(LampSpot(0, 0).x1, LampSpot(0, 0).y1);
  ASSERT_TRUE(green == FlashGreen(3) || green == FlashGreen(4)) << std::hex << green;
  for (int x = 0; x < 8; ++x) {
    for (int y = 0; y < 8; ++y) {
      SCOPED_TRACE(::testing::Message() << "square (" << x << ", " << y << ")");
      const Colour lamp = p.Pixel(LampSpot(x, y).x1, LampSpot(x, y).y1);
      EXPECT_TRUE(lamp == green || lamp == kRed);
      EXPECT_TRUE(HoldsBlock(c, SquareBox(x, y), lamp, 10));
    }
  }
  EXPECT_TRUE(TextStandsOut(c, 4.5));
}

TEST(ClearView, ScreensOtherThanPlayKeepTheirPicturesButForText) {
  // The introduction, the title and the setup dialog: text may change colour, nothing else.
  const std::string script = "shot intro.png\ntext intro.txt\nkey Space\n" + Snap("title") +
                             "key Space\n" + Snap("dialog") + Answer("4") + Snap("asked");
  const GameRun plain = RunGame(script);
  const GameRun clear = RunGame(script, {"--headless", "script.txt", "--clear-view"});
  for (const char* name : {"intro", "title", "dialog", "asked"}) {
    SCOPED_TRACE(name);
    const Screen p = plain.Snapshot(name);
    const Screen c = clear.Snapshot(name);
    EXPECT_TRUE(TextStandsOut(c, 4.5));
    std::vector<bool> inked(static_cast<std::size_t>(kWidth) * kHeight, false);
    for (const Inked& ink : InkedCharacters(p)) {
      const Box b = TextCells(ink.row, ink.column, ink.cells);
      for (int y = b.y1; y <= b.y2; ++y)
        for (int x = b.x1; x <= b.x2; ++x) inked[static_cast<std::size_t>(y) * kWidth + x] = true;
    }
    int stray = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        stray += p.Pixel(x, y) != c.Pixel(x, y) && !inked[static_cast<std::size_t>(y) * kWidth + x];
    EXPECT_EQ(stray, 0);
  }
}

TEST(ClearView, WithoutTheOptionThePictureIsTheGamesOwn) {
  // The metainfo's picture, drawn by the game from its script before the view was there.
  const std::filesystem::path data =
      std::filesystem::path(MORBANE_FIXTURES).parent_path().parent_path() / "data";
  const GameRun run = RunGame(child::ReadFile(data / "screenshot.script"));
  ASSERT_EQ(run.status, 3) << run.errors;
  const Screen before = ReadScreen(data / "screenshot.png", data / "no such file");
  ASSERT_TRUE(before.HasPicture());
  EXPECT_TRUE(run.final.pixels == before.pixels);
}

// Given twice, as a wrapper's option and the user's, the option is as once.
TEST(ClearView, OptionGivenTwiceIsAsOnce) {
  const std::vector<std::string> plain_args = {"--headless", "script.txt", "--stage=1-4-1",
                                               "--screenshot", "final.png"};
  std::vector<std::string> once = plain_args;
  once.push_back("--clear-view");
  std::vector<std::string> twice = once;
  twice.push_back("--clear-view");
  const GameRun plain = RunGame("", plain_args);
  const GameRun one = RunGame("", once);
  const GameRun two = RunGame("", twice);
  ASSERT_EQ(one.status, 3) << one.errors;
  ASSERT_EQ(two.status, 3) << two.errors;
  ASSERT_TRUE(one.final.HasPicture());
  EXPECT_FALSE(plain.final.pixels == one.final.pixels) << "the clear view shows no difference";
  EXPECT_TRUE(two.final.pixels == one.final.pixels);
}

}  // namespace
}  // namespace morbane::e2e

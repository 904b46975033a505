// End to end: the introduction and the title screen, and how keys pass them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e_harness.h"

namespace morbane::e2e {
namespace {

constexpr Colour kTriangleYellow = Shade(14, 15, 4);

void ExpectIntroduction(const Screen& s) {
  EXPECT_EQ(s.Pixel(10, 10), kPaleYellow);
  EXPECT_EQ(s.Pixel(320, 200), kBackground);      // the grey square
  EXPECT_EQ(s.Pixel(370, 130), kTriangleYellow);  // inside the triangle
  EXPECT_EQ(s.Cells(19, 27, 29), "V e l d m a r k   S y s t e m");
}

void ExpectTitle(const Screen& s) {
  EXPECT_EQ(s.Cells(4, 11, 16), "MORBANE ver 1.20");
  EXPECT_EQ(s.Row(11), "　　　■■ 「MORBANE」の遊び方");
  EXPECT_EQ(s.Row(13), "         左側にある石を動かして、右側のパネルと同じ形を");
  EXPECT_EQ(s.Row(22), "                     HIT SPACE KEY");
  EXPECT_GT(CountIn(s, TextCells(4, 11, 16), kGreen), 0);
  EXPECT_GT(CountIn(s, TextCells(13, 10, 10), kWhite), 0);
  // The text stands on the introduction's dark grey, not on black.
  EXPECT_EQ(s.Pixel(5, 5), kBackground);
  EXPECT_TRUE(OnlyColours(s, {kBackground, kGreen, kWhite}));
}

TEST(E2eOpening, SpaceEndsTheIntroductionAtOnce) {
  // Had the introduction read the keyboard once more, the idle read would have gone to it and
  // the snapshot would still show the logo.
  const GameRun run = RunGame("key Space\nidle 1\n" + Snap("next"));
  EXPECT_EQ(run.status, 3);
  ExpectTitle(run.Snapshot("next"));
}

TEST(E2eOpening, OtherKeysDoNotShortenTheIntroduction) {
  // Five keys take five reads; 1990 empty reads later the logo is still up, and it gives way
  // to the title by itself.
  const GameRun run =
      RunGame("key KP1 KP2 Return Escape Backspace\nidle 1990\n" + Snap("intro") + "idle 30\n");
  EXPECT_EQ(run.status, 3);
  ExpectIntroduction(run.Snapshot("intro"));
  ExpectTitle(run.final);
}

TEST(E2eOpening, KeysTypedAheadOfTheTitleAreKept) {
  // Keys typed with the Space that ends the introduction wait through the title's pause; the
  // title's wait then skips the others and ends on a Space.
  struct Case {
    std::string keys;
    bool ends_title;
  };
  for (const Case& c : std::vector<Case>{{"Space Space", true},
                                         {"Space KP1 Return Space", true},
                                         {"Space KP1 Return Escape", false}}) {
    SCOPED_TRACE("keys " + c.keys);
    const GameRun run = RunGame("key " + c.keys + "\n" + Snap("next"));
    EXPECT_EQ(run.status, 3);
    const Screen next = run.Snapshot("next");
    if (c.ends_title) {
      EXPECT_EQ(next.Cells(2, 33, 8), "連数選択");
      EXPECT_EQ(next.Cells(4, 37, 11), "(4or6or8)? ");
    } else {
      ExpectTitle(next);
    }
  }
}

TEST(E2eOpening, TitleWaitsForSpaceOnly) {
  const GameRun run = RunGame("key Space\nkey KP1\ntype H\nkey Return Escape\n" + Snap("title") +
                              "key Space\n" + Snap("dialog"));
  ExpectTitle(run.Snapshot("title"));
  EXPECT_EQ(run.Snapshot("dialog").Cells(2, 33, 8), "連数選択");
}

}  // namespace
}  // namespace morbane::e2e

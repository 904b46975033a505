// End to end: the play screen as the player first sees it, once a stage is set up.
#include <gtest/gtest.h>

#include "tests/e2e_harness.h"

namespace morbane::e2e {
namespace {

// The bevel every square shows: a face, a 2-pixel band down the right and along the bottom.
void ExpectBevel(const Screen& s, int x, int y) {
  SCOPED_TRACE(::testing::Message() << "square (" << x << ", " << y << ")");
  const Box b = SquareBox(x, y);
  EXPECT_TRUE(BoxIs(s, {b.x2 - 1, b.y1, b.x2, b.y2}, kRightEdge));
  EXPECT_TRUE(BoxIs(s, {b.x1, b.y2 - 1, b.x2 - 2, b.y2}, kBottomEdge));
  // The face shows right of and below the 20 x 20 image, which starts 2 pixels in.
  EXPECT_TRUE(BoxIs(s, {b.x1 + 22, b.y1, b.x2 - 2, b.y2 - 2}, kSquareFace));
  EXPECT_TRUE(BoxIs(s, {b.x1 + 4, b.y1 + 22, b.x2 - 2, b.y2 - 2}, kSquareFace));
  EXPECT_TRUE(BoxIs(s, {b.x1 + 4, b.y1, b.x2 - 2, b.y1 + 1}, kSquareFace));
}

TEST(E2ePlayScreen, FourByFourStageAsPlayBegins) {
  const GameRun run = RunGame(ToPlayAppointed("4", "1", "1") + Snap("play"));
  EXPECT_EQ(run.status, 3);  // the script ends while play waits for a key
  const Screen s = run.Snapshot("play");
  const StageFixture stage = LoadStage("4-1-1");

  EXPECT_EQ(BoardOnScreen(s), stage.start);
  EXPECT_EQ(GoalOnScreen(s), stage.goal);
  EXPECT_EQ(LampsOnScreen(s), Lamps({{{2, 2}, 'R'}}));
  // The cursor lamp is lit over the whole spot, after the square was drawn.
  EXPECT_TRUE(BoxIs(s, LampSpot(2, 2), kRed));

  for (const Point p : {Point{0, 0}, Point{3, 2}, Point{4, 3}, Point{7, 7}, Point{6, 3}})
    ExpectBevel(s, p.x, p.y);

  // A stone (3, 2) and a hole (4, 2): the image's discs and its unlit corner.
  const Point stone = ImageCorner(3, 2), hole = ImageCorner(4, 2);
  EXPECT_EQ(s.Pixel(stone.x + 7, stone.y + 7), kStoneLight);
  EXPECT_EQ(s.Pixel(stone.x + 15, stone.y + 9), kStone);
  EXPECT_EQ(s.Pixel(hole.x + 11, hole.y + 11), kHoleLight);
  EXPECT_EQ(s.Pixel(hole.x + 8, hole.y + 8), kHoleShade);
  EXPECT_EQ(s.Pixel(hole.x + 5, hole.y + 9), kBackground);
  EXPECT_TRUE(BoxIs(s, LampSpot(3, 2), kUnlitLamp));
  EXPECT_TRUE(BoxIs(s, LampSpot(4, 2), kUnlitLamp));

  // Outside the active square: the plain face and an unlit spot, no image.
  for (const Point p : {Point{0, 0}, Point{1, 4}, Point{6, 3}, Point{7, 7}}) {
    SCOPED_TRACE(::testing::Message() << "outside (" << p.x << ", " << p.y << ")");
    const Box b = SquareBox(p.x, p.y);
    EXPECT_TRUE(BoxIs(s, LampSpot(p.x, p.y), kUnlitLamp));
    EXPECT_TRUE(BoxIs(s, {b.x1 + 4, b.y1, b.x2 - 2, b.y2 - 2}, kSquareFace));
    EXPECT_TRUE(BoxIs(s, {b.x1, b.y1 + 4, b.x2 - 2, b.y2 - 2}, kSquareFace));
  }

  // Goal discs: red on the goal's stones, the background grey elsewhere, the outer rings too.
  EXPECT_EQ(s.Pixel(GoalDisc(4, 3)), kRed);
  EXPECT_EQ(s.Pixel(GoalDisc(3, 3)), kBackground);
  EXPECT_EQ(s.Pixel(GoalDisc(0, 7)), kBackground);

  // The clock box in blue behind the start time, inside the bottom-right panel.
  EXPECT_TRUE(BoxIs(s, {440, 335, 447, 370}, kBlue));
  EXPECT_TRUE(BoxIs(s, {512, 335, 520, 370}, kBlue));
  EXPECT_TRUE(BoxIs(s, {440, 368, 520, 370}, kBlue));
  EXPECT_EQ(s.Pixel(439, 350), kPanel);
  EXPECT_EQ(s.Pixel(521, 350), kPanel);
  EXPECT_EQ(s.Pixel(480, 334), kPanel);
  EXPECT_GT(CountIn(s, TextCells(22, 57, 8), kYellow), 0);
  EXPECT_EQ(s.Pixel(5, 5), kBackground);

  EXPECT_EQ(s.Cells(4, 14, 14), "MORBANE ver1.2");
  EXPECT_EQ(s.Cells(10, 53, 9), "Stage M H");
  EXPECT_EQ(s.Cells(11, 53, 9), "    1ｰ4ｰ1");
  EXPECT_EQ(s.Cells(22, 51, 6), "START ");
  EXPECT_GT(CountIn(s, TextCells(11, 53, 9), kRed), 0);
}

TEST(E2ePlayScreen, EightByEightStageHasImagesOnTheOuterSquares) {
  const GameRun run = RunGame(ToPlayAppointed("8", "2", "100") + Snap("play"));
  const Screen s = run.Snapshot("play");
  const StageFixture stage = LoadStage("8-100-2");
  EXPECT_EQ(BoardOnScreen(s), stage.start);
  EXPECT_EQ(GoalOnScreen(s), stage.goal);
  EXPECT_EQ(LampsOnScreen(s), Lamps({{{2, 2}, 'R'}}));
  ExpectBevel(s, 0, 0);
  ExpectBevel(s, 7, 7);
  EXPECT_EQ(s.Cells(11, 53, 9), "  100ｰ8ｰ2");
}

TEST(E2ePlayScreen, StartLineShowsTheTimePlayBegins) {
  // The clock is set just before the last answer; the start line is printed after the stage.
  std::string script = ToPlayAppointed("4", "1", "1");
  script.insert(script.rfind("type Y"), "clock 09:30:00\n");
  const GameRun run = RunGame(script + Snap("play"));
  EXPECT_EQ(run.Snapshot("play").Cells(22, 51, 14), "START 09:30:00");
}

}  // namespace
}  // namespace morbane::e2e

// End to end: a stage solved by the player's rolls, the give-up replay, and the farewell.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e_harness.h"

namespace morbane::e2e {
namespace {

// The board as it should look with `pattern` on the active square of `start`.
Grid OnActiveSquare(const Grid& pattern, const Grid& start) {
  Grid board = start;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      if (board[y][x] != '#') board[y][x] = pattern[y][x];
  return board;
}

// The player's view of a roll from (x, y) in direction (dx, dy).
Grid Rolled(Grid board, int x, int y, int dx, int dy) {
  char& middle = board[y + dy][x + dx];
  middle = middle == 'o' ? '.' : 'o';
  board[y + 2 * dy][x + 2 * dx] = 'o';
  board[y][x] = '.';
  return board;
}

void ExpectFarewell(const GameRun& run) {
  EXPECT_EQ(run.status, 0);
  const Screen& s = run.final;
  EXPECT_EQ(s.Row(1), "お疲れ様でした。また遊んでください。");
  EXPECT_EQ(s.Row(2).rfind("       ／MORBANE ver1.00", 0), 0u) << s.Row(2);
  for (int row = 3; row <= kRows; ++row) EXPECT_EQ(s.Row(row), "") << "row " << row;
  // The default palette is back: white text on black, no green lamp left anywhere.
  EXPECT_GT(CountIn(s, TextCells(1, 1, 36), kWhite), 0);
  EXPECT_TRUE(OnlyColours(s, {kBlack, kWhite}));
}

TEST(E2eStageEnd, PlayerSolvesTheStageAndTheLampsFlashUntilReturn) {
  // The lamp flash: 20 reads a step, 13 steps a sweep, rising from level 3, then falling.
  // The snapshot after `idle` reads in all is taken at read idle + 1 of the flash.
  struct FlashCase {
    int idle;
    int level;
  };
  const std::vector<FlashCase> flash = {{0, 3},    {100, 8}, {250, 15}, {260, 15},
                                        {300, 13}, {500, 3}, {520, 3},  {540, 4}};
  // A Space on the square the stone rolled from picks nothing there.
  std::string script = ToStageOne() + "key KP6 KP2\nkey Space\n" + Snap("picked") + "key KP3\n" +
                       Snap("rolled") + "key Space\n" + Snap("space") +
                       "key KP2\nkey Space\nkey KP9\n";
  int idle_so_far = 0;
  for (const FlashCase& c : flash) {
    if (c.idle > idle_so_far) script += "idle " + std::to_string(c.idle - idle_so_far) + "\n";
    idle_so_far = c.idle;
    script += Snap("flash" + std::to_string(c.idle));
  }
  const GameRun run = RunGame(script + "key Return\n");
  const StageFixture stage = LoadStage("4-1-1");

  // The stone on (3, 3) picked: blue lamps where it may roll, the red lamp stays.
  const Screen picked = run.Snapshot("picked");
  EXPECT_EQ(LampsOnScreen(picked),
            Lamps({{{3, 3}, 'R'}, {{3, 5}, 'B'}, {{5, 3}, 'B'}, {{5, 5}, 'B'}}));
  EXPECT_TRUE(BoxIs(picked, LampSpot(5, 5), kBlue));
  EXPECT_EQ(BoardOnScreen(picked), stage.start);

  // Rolled over (4, 4) onto (5, 5): three squares redrawn, the cursor on the emptied square.
  const Screen rolled = run.Snapshot("rolled");
  EXPECT_EQ(BoardOnScreen(rolled), Rolled(stage.start, 3, 3, 1, 1));
  EXPECT_EQ(LampsOnScreen(rolled), Lamps({{{3, 3}, 'R'}}));
  EXPECT_EQ(rolled.Row(5), "");
  EXPECT_EQ(LampsOnScreen(run.Snapshot("space")), Lamps({{{3, 3}, 'R'}}));

  const Grid solved = OnActiveSquare(stage.goal, stage.start);
  for (const FlashCase& c : flash) {
    SCOPED_TRACE(::testing::Message() << "after " << c.idle << " idle reads");
    const Screen s = run.Snapshot("flash" + std::to_string(c.idle));
    EXPECT_EQ(s.Cells(5, 33, 4), "完成");
    EXPECT_EQ(s.Cells(6, 37, 14), "HIT RETURN KEY");
    EXPECT_EQ(BoardOnScreen(s), solved);
    EXPECT_EQ(GoalOnScreen(s), stage.goal);
    // Every unlit spot on all 64 squares glows, and so does the corner of every image.
    EXPECT_EQ(LampsOnScreen(s, FlashGreen(c.level)), Lamps({{{3, 4}, 'R'}}));
    EXPECT_TRUE(BoxIs(s, LampSpot(7, 0), FlashGreen(c.level)));
    const Point image = ImageCorner(5, 5);
    EXPECT_TRUE(BoxIs(s, {image.x, image.y, image.x + 1, image.y + 1}, FlashGreen(c.level)));
  }
  ExpectFarewell(run);
}

TEST(E2eStageEnd, ReturnTypedWithTheLastRollEndsTheFlashAtOnce) {
  std::string solve = SolveStageOne();
  solve.replace(solve.rfind("KP9"), 3, "KP9 Return");
  const GameRun run = RunGame(ToStageOne() + solve);
  ExpectFarewell(run);
}

TEST(E2eGiveUp, ReplayStepsOnSpaceOnlyAndEndsOnTheGoal) {
  // A Return typed before the last step's Space is dropped: the end wait still waits, and
  // the script runs out there.
  const GameRun run = RunGame(ToStageOne() + "type H\n" + Snap("restored") + "key Space\n" +
                              Snap("step1") + "key Return Space\n" + Snap("end"));
  EXPECT_EQ(run.status, 3);
  const StageFixture stage = LoadStage("4-1-1");

  const Screen restored = run.Snapshot("restored");
  EXPECT_EQ(restored.Cells(5, 33, 13), "HIT SPACE KEY");
  EXPECT_EQ(restored.Cells(6, 33, 32), std::string(32, ' '));
  EXPECT_EQ(BoardOnScreen(restored), stage.start);
  EXPECT_GT(CountIn(restored, TextCells(5, 33, 13), kWhite), 0);

  // Step 1 undoes the last scrambling roll: the stone on (3, 3) back over (4, 4) to (5, 5).
  const Screen step1 = run.Snapshot("step1");
  EXPECT_EQ(step1.Cells(5, 33, 13), "HIT SPACE KEY");
  EXPECT_EQ(step1.Cells(6, 33, 8), " 1  TURN");
  EXPECT_GT(CountIn(step1, TextCells(6, 34, 1), kYellow), 0);
  EXPECT_EQ(BoardOnScreen(step1), Rolled(stage.start, 3, 3, 1, 1));

  const Screen end = run.Snapshot("end");
  EXPECT_EQ(end.Cells(5, 33, 23), "END  ....HIT RETURN KEY");
  EXPECT_EQ(end.Cells(6, 33, 8), " 2  TURN");
  EXPECT_GT(CountIn(end, TextCells(5, 33, 3), kRed), 0);
  EXPECT_EQ(BoardOnScreen(end), OnActiveSquare(stage.goal, stage.start));
  EXPECT_EQ(BoardOnScreen(end), OnActiveSquare(GoalOnScreen(end), stage.start));
  EXPECT_EQ(run.final.Row(5), end.Row(5));
}

TEST(E2eGiveUp, AfterARollTheReplayStartsFromTheStartPosition) {
  // The stone on (2, 4) rolls over (3, 3) onto (4, 2); then H. Two Spaces typed at once take
  // the two steps; Return ends the end wait.
  const GameRun run =
      RunGame(ToStageOne() + "key KP2 KP2\nkey Space\nkey KP9\n" + Snap("rolled") + "type H\n" +
              Snap("restored") + "key Space Space\n" + Snap("end") + "key Return\n");
  const StageFixture stage = LoadStage("4-1-1");
  EXPECT_EQ(BoardOnScreen(run.Snapshot("rolled")), Rolled(stage.start, 2, 4, 1, -1));
  const Screen restored = run.Snapshot("restored");
  EXPECT_EQ(BoardOnScreen(restored), stage.start);
  // Every square is redrawn, the one under the cursor lamp too: the image's unlit corner
  // covers the lower-right quarter of the red spot.
  const Box spot = LampSpot(2, 4);
  EXPECT_TRUE(BoxIs(restored, {spot.x1, spot.y1, spot.x2, spot.y1 + 1}, kRed));
  EXPECT_TRUE(BoxIs(restored, {spot.x1, spot.y1, spot.x1 + 1, spot.y2}, kRed));
  EXPECT_TRUE(BoxIs(restored, {spot.x1 + 2, spot.y1 + 2, spot.x2, spot.y2}, kUnlitLamp));
  const Screen end = run.Snapshot("end");
  EXPECT_EQ(end.Cells(5, 33, 23), "END  ....HIT RETURN KEY");
  EXPECT_EQ(BoardOnScreen(end), OnActiveSquare(stage.goal, stage.start));
  ExpectFarewell(run);
}

TEST(E2eGiveUp, FractionalDifficultyStillNumbersTheStepsOneToTheLast) {
  // Difficulty 2.5 makes 12 scrambling rolls (RollCount 12.5). Counting the steps down from
  // RollCount would show "1.5 TURN" to "12.5 TURN"; the replay numbers them 1 to 12.
  std::string script = ToPlayAppointed("4", "2.5", "1") + "type H\nkey Space\n" + Snap("step1");
  for (int step = 2; step <= 12; ++step) script += "key Space\n";
  const GameRun run = RunGame(script + Snap("end"));
  EXPECT_EQ(run.Snapshot("step1").Cells(6, 33, 10), " 1  TURN  ");
  const Screen end = run.Snapshot("end");
  EXPECT_EQ(end.Cells(5, 33, 23), "END  ....HIT RETURN KEY");
  EXPECT_EQ(end.Cells(6, 33, 11), " 12  TURN  ");
  const Grid four_by_four = {"########", "########", "##....##", "##....##",
                             "##....##", "##....##", "########", "########"};
  EXPECT_EQ(BoardOnScreen(end), OnActiveSquare(GoalOnScreen(end), four_by_four));
}

}  // namespace
}  // namespace morbane::e2e

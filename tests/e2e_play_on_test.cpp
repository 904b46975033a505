// End to end: undo, redo and restart of the player's rolls, the pointer, and the help that
// leaves the title line whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e_harness.h"

namespace morbane::e2e {
namespace {

constexpr Box kBoard = {90, 130, 350, 390};  // the play board with its lamps
constexpr Box kWhole = {0, 0, kWidth - 1, kHeight - 1};

// A press on the middle of square (x, y).
std::string Click(int x, int y) {
  return "click " + std::to_string(115 + 30 * x) + " " + std::to_string(155 + 30 * y) + "\n";
}

// The player's view of a roll from (x, y) in direction (dx, dy).
Grid Rolled(Grid board, int x, int y, int dx, int dy) {
  char& middle = board[y + dy][x + dx];
  middle = middle == 'o' ? '.' : 'o';
  board[y + 2 * dy][x + 2 * dx] = 'o';
  board[y][x] = '.';
  return board;
}

// Whether two screens are the same, text and pixels.
::testing::AssertionResult SameScreen(const Screen& a, const Screen& b) {
  if (a.lines != b.lines) {
    for (int row = 1; row <= kRows; ++row) {
      if (a.Row(row) != b.Row(row)) {
        return ::testing::AssertionFailure()
               << "row " << row << ": \"" << a.Row(row) << "\" against \"" << b.Row(row) << "\"";
      }
    }
  }
  return SamePixels(a, b, kWhole);
}

// Every text row but the clock line's is the same.
void ExpectSameTextButTheClock(const Screen& a, const Screen& b) {
  for (int row = 1; row <= kRows; ++row) {
    if (row == 23) continue;
    EXPECT_EQ(a.Row(row), b.Row(row)) << "row " << row;
  }
}

// Stage 1 (4 x 4, difficulty 1) starts with stones on (3, 2), (3, 3), (2, 4), (3, 4), (4, 4).
// Roll 1: the stone on (3, 3) over (4, 4) onto (5, 5). Roll 2: the stone on (2, 4) over (3, 4)
// onto (4, 4). Neither solves the stage.
const std::string kToRoll1 = "key KP6 KP2\n";  // the cursor from (2, 2) onto (3, 3)
const std::string kRoll1 = "key Space\nkey KP3\n";
const std::string kToRoll2 = "key KP4 KP2\n";  // from (3, 3) onto (2, 4)
const std::string kRoll2 = "key Space\nkey KP6\n";

TEST(E2eUndo, UndoAndRedoInTheMiddleOfAStageGiveTheScreensBackPixelForPixel) {
  // The stage is solved with an undo and a redo between its two rolls; the cursor is moved off
  // the rolled-from square before the undo.
  const GameRun run = RunGame(ToStageOne() + kToRoll1 + Snap("before") + kRoll1 + Snap("rolled") +
                              "key KP2\ntype u\n" + Snap("undone") + "type r\n" + Snap("redone") +
                              "key KP2\nkey Space\nkey KP9\n" + Snap("solved") + "key Return\n");
  EXPECT_EQ(run.status, 0);
  const StageFixture stage = LoadStage("4-1-1");
  const Screen before = run.Snapshot("before");
  const Screen rolled = run.Snapshot("rolled");
  const Screen undone = run.Snapshot("undone");
  const Screen redone = run.Snapshot("redone");

  EXPECT_EQ(BoardOnScreen(undone), stage.start);
  EXPECT_EQ(LampsOnScreen(undone), Lamps({{{3, 3}, 'R'}}));  // the square the stone left
  EXPECT_TRUE(SamePixels(undone, before, kBoard));
  ExpectSameTextButTheClock(undone, before);

  EXPECT_EQ(BoardOnScreen(redone), Rolled(stage.start, 3, 3, 1, 1));
  EXPECT_EQ(LampsOnScreen(redone), Lamps({{{3, 3}, 'R'}}));
  EXPECT_TRUE(SamePixels(redone, rolled, kBoard));
  ExpectSameTextButTheClock(redone, rolled);

  EXPECT_EQ(run.Snapshot("solved").Cells(5, 33, 4), "完成");
  EXPECT_EQ(run.final.Row(1), "お疲れ様でした。また遊んでください。");
}

TEST(E2eUndo, UndoGoesBackToTheStartRollByRollAndRedoForwardUntilANewRoll) {
  const GameRun run =
      RunGame(ToStageOne() + kToRoll1 + Snap("before1") + kRoll1 + Snap("after1") + kToRoll2 +
              Snap("before2") + kRoll2 + Snap("after2") +                                    //
              "type u\n" + Snap("u1") + "type u\n" + Snap("u2") + "type u\n" + Snap("u3") +  //
              "type r\n" + Snap("r1") + "type r\n" + Snap("r2") + "type r\n" + Snap("r3") +  //
              "type u\n" + Snap("u4") +
              // A new roll from (2, 4) up over (2, 3) onto (2, 2): nothing is left to redo.
              "key Space\nkey KP8\n" + Snap("new") + "type r\n" + Snap("r4"));
  EXPECT_EQ(run.status, 3);
  const StageFixture stage = LoadStage("4-1-1");
  const Grid after1 = Rolled(stage.start, 3, 3, 1, 1);
  const Grid after2 = Rolled(after1, 2, 4, 1, 0);
  ASSERT_EQ(BoardOnScreen(run.Snapshot("after2")), after2);

  struct Step {
    const char* shot;
    const char* same_board_as;  // the screen whose board and lamps it shows again
  };
  for (const Step& step : std::vector<Step>{{"u1", "before2"},
                                            {"u2", "before1"},
                                            {"u3", "before1"},  // nothing more to undo
                                            {"r1", "after1"},
                                            {"r2", "after2"},
                                            {"r3", "after2"},  // nothing more to redo
                                            {"u4", "before2"}}) {
    SCOPED_TRACE(step.shot);
    const Screen s = run.Snapshot(step.shot);
    const Screen expected = run.Snapshot(step.same_board_as);
    EXPECT_TRUE(SamePixels(s, expected, kBoard));
    EXPECT_EQ(BoardOnScreen(s), BoardOnScreen(expected));
    ExpectSameTextButTheClock(s, expected);
  }
  const Grid rolled_up = Rolled(after1, 2, 4, 0, -1);
  EXPECT_EQ(BoardOnScreen(run.Snapshot("new")), rolled_up);
  EXPECT_TRUE(SamePixels(run.Snapshot("r4"), run.Snapshot("new"), kBoard));
}

TEST(E2eUndo, RestartPutsTheStartPositionBackInOneStepThatUndoTakesBack) {
  const GameRun run =
      RunGame(ToStageOne() + kToRoll1 + kRoll1 + kToRoll2 + kRoll2 + Snap("rolled") + "type R\n" +
              Snap("restarted") + "type u\n" + Snap("undone") + "type u\n" + Snap("undone2") +
              "type r\n" + "type r\n" + Snap("redone"));
  EXPECT_EQ(run.status, 3);
  const StageFixture stage = LoadStage("4-1-1");
  const Grid after1 = Rolled(stage.start, 3, 3, 1, 1);

  const Screen restarted = run.Snapshot("restarted");
  EXPECT_EQ(BoardOnScreen(restarted), stage.start);
  EXPECT_EQ(LampsOnScreen(restarted), Lamps({{{2, 4}, 'R'}}));  // the cursor stays
  EXPECT_TRUE(BoxIs(restarted, LampSpot(2, 4), kRed));
  ExpectSameTextButTheClock(restarted, run.Snapshot("rolled"));

  EXPECT_TRUE(SamePixels(run.Snapshot("undone"), run.Snapshot("rolled"), kBoard));
  // Further back, the rolls before the restart are undone one by one.
  EXPECT_EQ(BoardOnScreen(run.Snapshot("undone2")), after1);
  EXPECT_EQ(LampsOnScreen(run.Snapshot("undone2")), Lamps({{{2, 4}, 'R'}}));
  // Redone: the roll, then the restart.
  EXPECT_TRUE(SamePixels(run.Snapshot("redone"), restarted, kBoard));
}

TEST(E2eUndo, KeysWithNothingToDoOnlyRefreshTheClockLine) {
  // At the start of play there is no roll to undo or redo, and the board is the start position.
  // After the help, the key that closed it does not undo.
  struct Case {
    std::string before, keys;
  };
  for (const Case& c : std::vector<Case>{{"", "type u\n"},
                                         {"", "type r\n"},
                                         {"", "type R\n"},
                                         {kToRoll1 + kRoll1 + "type u\ntype r\n", "type r\n"},
                                         {kToRoll1 + kRoll1, "key Escape\ntype u\n"}}) {
    SCOPED_TRACE(c.before + c.keys);
    const GameRun run = RunGame(ToStageOne() + c.before + Snap("before") + "clock 13:00:00\n" +
                                c.keys + Snap("after"));
    const Screen before = run.Snapshot("before");
    const Screen after = run.Snapshot("after");
    EXPECT_EQ(after.Cells(23, 53, 12), "NOW 13:00:00");
    ExpectSameTextButTheClock(after, before);
    EXPECT_TRUE(SamePixels(after, before, kBoard));
    EXPECT_TRUE(SamePixels(after, before, {360, 130, 550, 320}));  // the goal panel
  }
}

TEST(E2eUndo, AnUndoOrARestartBackToTheGoalCompletesTheStage) {
  // Stage 19 (4 x 4, difficulty 1) starts on its goal: (3, 2), (3, 4), (5, 4). The stone on
  // (5, 4) rolls up over (5, 3) onto (5, 2); taking that back gives the goal again. A restart
  // on the start position itself does nothing, not even the completion test.
  for (const std::string back : {"u", "R"}) {
    SCOPED_TRACE(back);
    const GameRun run = RunGame(ToPlayAppointed("4", "1", "19") + "type R\n" + Snap("start") +
                                "key KP6 KP6 KP6 KP2 KP2\nkey Space\nkey KP8\n" + Snap("rolled") +
                                "type " + back + "\n" + Snap("back") + "key Return\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.Snapshot("start").Row(5), "");
    EXPECT_EQ(run.Snapshot("rolled").Row(5), "");
    const Screen s = run.Snapshot("back");
    EXPECT_EQ(s.Cells(5, 33, 4), "完成");
    EXPECT_EQ(s.Cells(6, 37, 14), "HIT RETURN KEY");
    EXPECT_EQ(LampsOnScreen(s, FlashGreen(3)), Lamps({{{5, 4}, 'R'}}));
    EXPECT_EQ(run.final.Row(1), "お疲れ様でした。また遊んでください。");
  }
}

TEST(E2eUndo, GivingUpAfterUndosReplaysFromTheStartPosition) {
  const std::string replay = "type H\n" + Snap("restored") + "key Space\n" + Snap("step1") +
                             "key Space\n" + Snap("step2") + "key Return\n";
  const GameRun plain = RunGame(ToStageOne() + replay);
  const GameRun undone = RunGame(ToStageOne() + kToRoll1 + kRoll1 + kToRoll2 + kRoll2 +
                                 "type u\ntype R\ntype u\ntype r\n" + replay);
  EXPECT_EQ(undone.status, 0);
  for (const char* shot : {"restored", "step1", "step2"}) {
    SCOPED_TRACE(shot);
    EXPECT_EQ(BoardOnScreen(undone.Snapshot(shot)), BoardOnScreen(plain.Snapshot(shot)));
    ExpectSameTextButTheClock(undone.Snapshot(shot), plain.Snapshot(shot));
  }
  EXPECT_TRUE(SameScreen(undone.final, plain.final));
}

TEST(E2ePointer, AStagePlayedByClicksShowsTheScreensOfTheSameStagePlayedByKeys) {
  // A press on a stone moves the lamp there and picks it; a press on a lit square rolls there;
  // a press in the flash is Return. One idle read first shows the clock line in both runs.
  const GameRun keys =
      RunGame(ToStageOne() + "idle 1\n" + kToRoll1 + "key Space\n" + Snap("picked1") + "key KP3\n" +
              Snap("rolled1") + "key KP2\n" + "key Space\n" + Snap("picked2") + "key KP9\n" +
              Snap("solved") + "key Return\n");
  const GameRun clicks = RunGame(ToStageOne() + "idle 1\n" + Click(3, 3) + Snap("picked1") +
                                 Click(5, 5) + Snap("rolled1") + Click(3, 4) + Snap("picked2") +
                                 Click(5, 2) + Snap("solved") + "click 0 0\n");
  EXPECT_EQ(keys.status, 0);
  EXPECT_EQ(clicks.status, 0);
  for (const char* shot : {"picked1", "rolled1", "picked2", "solved"}) {
    SCOPED_TRACE(shot);
    EXPECT_TRUE(SameScreen(clicks.Snapshot(shot), keys.Snapshot(shot)));
  }
  EXPECT_EQ(clicks.Snapshot("solved").Cells(5, 33, 4), "完成");
  EXPECT_TRUE(SameScreen(clicks.final, keys.final));
}

TEST(E2ePointer, PressesOnTheBoardOnlyDoWhatTheirSquareMeans) {
  // In cursor mode a press on an empty square moves the lamp there; presses off the board, on a
  // square outside the active square or on the goal panel only refresh the clock line. In
  // direction mode presses on a dark square, outside the active square or off the board do
  // nothing, and a press on the picked stone cancels the pick.
  const GameRun run = RunGame(
      ToStageOne() + Click(4, 2) + Snap("empty") + "clock 13:00:00\n" + Click(0, 0) + Click(7, 3) +
      "click 639 399\nclick 360 200\n" + Snap("dead") + Click(3, 3) + Snap("picked") +
      "clock 14:00:00\n" + Click(4, 3) + Click(3, 1) + Click(1, 1) + "click 5 5\n" + Snap("still") +
      Click(3, 3) + Snap("cancelled") + Click(2, 4) + Snap("picked2") +
      // On the corner of the gap that belongs to (2, 2), a lit target of the stone on (2, 4).
      "click 160 200\n" + Snap("rolled"));
  EXPECT_EQ(run.status, 3);
  const StageFixture stage = LoadStage("4-1-1");

  const Screen empty = run.Snapshot("empty");
  EXPECT_EQ(LampsOnScreen(empty), Lamps({{{4, 2}, 'R'}}));
  const Screen dead = run.Snapshot("dead");
  EXPECT_EQ(dead.Cells(23, 53, 12), "NOW 13:00:00");
  EXPECT_TRUE(SamePixels(dead, empty, kBoard));
  ExpectSameTextButTheClock(dead, empty);

  // The stone on (3, 3) may roll only onto (3, 5), (5, 3) and (5, 5).
  const Screen picked = run.Snapshot("picked");
  EXPECT_EQ(LampsOnScreen(picked),
            Lamps({{{3, 3}, 'R'}, {{3, 5}, 'B'}, {{5, 3}, 'B'}, {{5, 5}, 'B'}}));
  const Screen still = run.Snapshot("still");
  EXPECT_TRUE(SamePixels(still, picked, kBoard));
  EXPECT_EQ(still.ColumnOf(23, "14:00:00"), 0);  // direction mode leaves the clock alone

  const Screen cancelled = run.Snapshot("cancelled");
  EXPECT_EQ(LampsOnScreen(cancelled), Lamps({{{3, 3}, 'R'}}));
  EXPECT_EQ(BoardOnScreen(cancelled), stage.start);

  EXPECT_EQ(LampsOnScreen(run.Snapshot("picked2")),
            Lamps({{{2, 4}, 'R'}, {{2, 2}, 'B'}, {{4, 2}, 'B'}}));
  const Screen rolled = run.Snapshot("rolled");
  EXPECT_EQ(BoardOnScreen(rolled), Rolled(stage.start, 2, 4, 0, -1));
  EXPECT_EQ(LampsOnScreen(rolled), Lamps({{{2, 4}, 'R'}}));
}

TEST(E2ePointer, APressCountsAsSpaceOrReturnWhereTheGameWaitsForThem) {
  // One whole run by key and the same run with presses in place of Space and Return: the
  // introduction, the title, each step of the give-up replay and its end. A press in the setup
  // dialog, at "exit?(YorN)" and in the help does nothing; the help closes on it.
  const std::string dialog_keys =
      Answer("4") + "type Y\n" + Answer("1") + "type Y\n" + Answer("2") + Answer("1") + "type Y\n";
  const std::string dialog_clicks = "type 4\nclick 300 70\nkey Return\nclick 1 1\ntype Y\n" +
                                    Answer("1") + "type Y\n" + Answer("2") + "type 1\n" +
                                    "click 400 100\nkey Return\ntype Y\n";
  const std::string play = "key Escape\n" + Snap("help") + "%CLOSE%" + Snap("closed") + "type H\n" +
                           Snap("restored") + "%SPACE%" + Snap("step1") + "%SPACE%" + Snap("end") +
                           "%RETURN%";
  auto fill = [](std::string script, const std::string& close, const std::string& space,
                 const std::string& ret) {
    for (const auto& [mark, with] : std::vector<std::pair<std::string, std::string>>{
             {"%CLOSE%", close}, {"%SPACE%", space}, {"%RETURN%", ret}}) {
      for (std::size_t at; (at = script.find(mark)) != std::string::npos;)
        script.replace(at, mark.size(), with);
    }
    return script;
  };
  const GameRun keys =
      RunGame("key Space\n" + Snap("title") + "key Space\n" + Snap("dialog") + dialog_keys +
              Snap("play") + fill(play, "key KP5\n", "key Space\n", "key Return\n"));
  const GameRun clicks = RunGame("click 320 200\n" + Snap("title") + "click 10 390\n" +
                                 Snap("dialog") + dialog_clicks + Snap("play") +
                                 fill(play, Click(3, 3), "click 115 155\n", "click 600 20\n"));
  EXPECT_EQ(keys.status, 0);
  EXPECT_EQ(clicks.status, 0);
  for (const char* shot :
       {"title", "dialog", "play", "help", "closed", "restored", "step1", "end"}) {
    SCOPED_TRACE(shot);
    EXPECT_TRUE(SameScreen(clicks.Snapshot(shot), keys.Snapshot(shot)));
  }
  EXPECT_EQ(clicks.Snapshot("title").Cells(22, 22, 13), "HIT SPACE KEY");
  EXPECT_EQ(clicks.Snapshot("end").Cells(5, 33, 23), "END  ....HIT RETURN KEY");
  EXPECT_TRUE(SameScreen(clicks.final, keys.final));
  EXPECT_EQ(clicks.final.Row(1), "お疲れ様でした。また遊んでください。");
}

TEST(E2eHelp, TheTitleLineIsWholeAfterTheHelp) {
  // ESC, then a key that means nothing: the screen is as it was before the help.
  const GameRun run = RunGame(ToStageOne() + "idle 1\n" + Snap("before") + "key Escape\n" +
                              Snap("help") + "key KP5\n" + Snap("after"));
  EXPECT_EQ(run.status, 3);
  const Screen before = run.Snapshot("before");
  const Screen after = run.Snapshot("after");
  EXPECT_EQ(after.Cells(4, 14, 14), "MORBANE ver1.2");
  EXPECT_GT(CountIn(after, TextCells(4, 27, 1), kBlue), 0);  // the "2", in the title's blue
  EXPECT_TRUE(SameScreen(after, before));
  EXPECT_NE(run.Snapshot("help").Cells(4, 14, 14), "MORBANE ver1.2");
}

}  // namespace
}  // namespace morbane::e2e

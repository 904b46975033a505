// End to end: the keys of play in cursor mode: the key help, the cursor lamp and the dead keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e_harness.h"

namespace morbane::e2e {
namespace {

// The help's rows are blank again, but for the title line's last character in column 27 of row
// 4, which is shown again with the rest of the title.
void ExpectHelpWiped(const Screen& s) {
  for (int row = 2; row <= 7; ++row) {
    if (row == 4) {
      EXPECT_EQ(s.Cells(4, 14, 14), "MORBANE ver1.2");
      EXPECT_EQ(s.Cells(4, 28, 49), std::string(49, ' '));
      continue;
    }
    EXPECT_EQ(s.Cells(row, 27, 50), std::string(50, ' ')) << "row " << row;
  }
}

TEST(E2eHelp, EscShowsTheKeyHelpAndAnyKeyClosesIt) {
  // The cursor is first put on the stone on (3, 2), which could roll right onto (5, 2): a pick
  // would light that lamp, and a 6 in direction mode would roll it.
  struct Case {
    std::string closing_key;
    Point after;  // the cursor lamp once the help is closed
  };
  for (const Case& c : std::vector<Case>{{"key KP6", {4, 2}},
                                         {"type H", {3, 2}},
                                         {"key Space", {3, 2}},
                                         {"key Escape", {3, 2}}}) {
    SCOPED_TRACE("closed by " + c.closing_key);
    const GameRun run = RunGame(ToStageOne() + "key KP6\nkey Escape\n" + Snap("help") +
                                c.closing_key + "\n" + Snap("after") + "key KP6\n" + Snap("next"));
    EXPECT_EQ(run.status, 3);
    const StageFixture stage = LoadStage("4-1-1");

    const Screen help = run.Snapshot("help");
    const std::vector<std::string> lines = {
        "[HELP]キー操作解説",
        "10 key.....カーソル（赤ﾗﾝﾌﾟ）移動",
        "           転がす方向（青ﾗﾝﾌﾟ）決定",
        "Spece......転がす石決定",
        "[H]........ギブアップ",
        "[STOP].....強制終了",
    };
    const std::vector<int> widths = {18, 33, 35, 23, 21, 19};
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(help.Cells(2 + i, 27, widths[i]), lines[i]) << "row " << 2 + i;
      EXPECT_EQ(help.Cells(2 + i, 27 + widths[i], 50 - widths[i]),
                std::string(50 - widths[i], ' '));
    }
    EXPECT_GT(CountIn(help, TextCells(2, 27, 18), kBlack), 0);
    EXPECT_GT(CountIn(help, TextCells(3, 27, 33), kWhite), 0);
    EXPECT_EQ(LampsOnScreen(help), Lamps({{{3, 2}, 'R'}}));

    const Screen after = run.Snapshot("after");
    ExpectHelpWiped(after);
    EXPECT_EQ(after.Row(5), "");  // no give-up prompt
    EXPECT_EQ(LampsOnScreen(after), Lamps({{c.after, 'R'}}));
    EXPECT_EQ(BoardOnScreen(after), stage.start);

    // Back in cursor mode: the next 6 moves the cursor and rolls nothing.
    const Screen next = run.Snapshot("next");
    ExpectHelpWiped(next);
    EXPECT_EQ(LampsOnScreen(next), Lamps({{{c.after.x + 1, c.after.y}, 'R'}}));
    EXPECT_EQ(BoardOnScreen(next), stage.start);
  }
}

TEST(E2eCursor, StepOffTheActiveSquareLandsOnTwoTwo) {
  struct Case {
    std::string size, keys;
    Point lamp;
  };
  for (const Case& c : std::vector<Case>{{"4", "KP4", {2, 2}},
                                         {"4", "KP8", {2, 2}},
                                         {"4", "KP6 KP6 KP6", {5, 2}},
                                         {"4", "KP6 KP6 KP6 KP6", {2, 2}},
                                         {"4", "KP2 KP2 KP2 KP2", {2, 2}},
                                         {"6", "KP4", {1, 2}},
                                         {"6", "KP4 KP4", {2, 2}},
                                         {"6", "KP8 KP8", {2, 2}},
                                         {"8", "KP4 KP4", {0, 2}},
                                         {"8", "KP4 KP4 KP4", {2, 2}},
                                         {"8", "KP2 KP2 KP2 KP2 KP2", {2, 7}},
                                         {"8", "KP2 KP2 KP2 KP2 KP2 KP2", {2, 2}}}) {
    SCOPED_TRACE("board size " + c.size + ", keys " + c.keys);
    const GameRun run =
        RunGame(ToPlayAppointed(c.size, "1", "1") + "key " + c.keys + "\n" + Snap("moved"));
    EXPECT_EQ(LampsOnScreen(run.Snapshot("moved")), Lamps({{c.lamp, 'R'}}));
  }
}

TEST(E2eCursor, OtherKeysOnlyRefreshTheClockLine) {
  // The cursor on the stone on (3, 3); each key is typed at 13:00:00.
  for (const std::string key : {"1", "3", "5", "7", "9", "0", "h", "a", "Z", "Y", "N"}) {
    SCOPED_TRACE("key \"" + key + "\"");
    const GameRun run = RunGame(ToStageOne() + "key KP6 KP2\n" + Snap("before") +
                                "clock 13:00:00\ntype " + key + "\n" + Snap("after"));
    const Screen before = run.Snapshot("before");
    const Screen after = run.Snapshot("after");
    EXPECT_EQ(after.Cells(23, 53, 12), "NOW 13:00:00");
    EXPECT_GT(CountIn(after, TextCells(23, 53, 3), kBlack), 0);
    EXPECT_GT(CountIn(after, TextCells(23, 57, 8), kYellow), 0);
    for (int row = 1; row <= kRows; ++row) {
      if (row == 23) continue;
      EXPECT_EQ(after.Row(row), before.Row(row)) << "row " << row;
    }
    EXPECT_EQ(LampsOnScreen(after), Lamps({{{3, 3}, 'R'}}));
    EXPECT_EQ(BoardOnScreen(after), BoardOnScreen(before));
    EXPECT_TRUE(SamePixels(after, before, {90, 130, 350, 390}));   // the board
    EXPECT_TRUE(SamePixels(after, before, {360, 130, 550, 320}));  // the goal panel
  }
}

TEST(E2eCursor, SpaceOnAnEmptySquareDoesNothing) {
  // (2, 2) is empty: no pick, and a following 6 still moves the cursor.
  const GameRun run =
      RunGame(ToStageOne() + "key Space\n" + Snap("space") + "key KP6\n" + Snap("moved"));
  EXPECT_EQ(LampsOnScreen(run.Snapshot("space")), Lamps({{{2, 2}, 'R'}}));
  EXPECT_EQ(LampsOnScreen(run.Snapshot("moved")), Lamps({{{3, 2}, 'R'}}));
}

TEST(E2eDirection, OnlyALitDirectionOrSpaceLeavesDirectionMode) {
  // The stone on (3, 3) may roll only down (3, 5), right (5, 3) and down-right (5, 5). The other
  // digits, H and ESC are dropped, and the clock line stands still; Space cancels the pick.
  const std::string dark = "key KP1 KP4 KP5 KP7 KP8 KP9 KP0 Escape\ntype Hh\n";
  const GameRun run =
      RunGame(ToStageOne() + "key KP6 KP2\nkey Space\nclock 14:00:00\n" + dark + "idle 3\n" +
              Snap("picked") + "key Space\n" + Snap("cancelled") + "key KP3\n" + Snap("cursor"));
  const StageFixture stage = LoadStage("4-1-1");
  const Screen picked = run.Snapshot("picked");
  EXPECT_EQ(LampsOnScreen(picked),
            Lamps({{{3, 3}, 'R'}, {{3, 5}, 'B'}, {{5, 3}, 'B'}, {{5, 5}, 'B'}}));
  EXPECT_EQ(BoardOnScreen(picked), stage.start);
  // No help and no give-up prompt.
  EXPECT_EQ(picked.Row(2), "");
  EXPECT_EQ(picked.Row(4), "             MORBANE ver1.2");
  EXPECT_EQ(picked.Row(5), "");
  EXPECT_EQ(picked.ColumnOf(23, "14:00:00"), 0);

  // After the cancel the lamps are out but the cursor's; 3 is no cursor key.
  const Screen cancelled = run.Snapshot("cancelled");
  EXPECT_EQ(LampsOnScreen(cancelled), Lamps({{{3, 3}, 'R'}}));
  EXPECT_EQ(BoardOnScreen(cancelled), stage.start);
  const Screen cursor = run.Snapshot("cursor");
  EXPECT_EQ(LampsOnScreen(cursor), Lamps({{{3, 3}, 'R'}}));
  EXPECT_EQ(BoardOnScreen(cursor), stage.start);
  EXPECT_EQ(cursor.ColumnOf(23, "14:00:"), 57);
}

}  // namespace
}  // namespace morbane::e2e

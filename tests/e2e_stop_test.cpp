// End to end: the STOP key at each stage of a run, and the forced-quit screen it leads to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e_harness.h"

namespace morbane::e2e {
namespace {

void ExpectForcedQuit(const GameRun& run) {
  EXPECT_EQ(run.status, 0);
  const Screen& s = run.final;
  EXPECT_EQ(s.Row(1), "強制終了しました　　<< MORBANE ver.1.00 >>");
  for (int row = 2; row <= kRows; ++row) EXPECT_EQ(s.Row(row), "") << "row " << row;
  // Cyan text on the default palette's black.
  EXPECT_GT(CountIn(s, TextCells(1, 1, 4), kCyan), 0);
  EXPECT_GT(CountIn(s, TextCells(1, 21, 22), kCyan), 0);
  EXPECT_TRUE(OnlyColours(s, {kBlack, kCyan}));
}

TEST(E2eStop, EndsTheRunFromEveryStage) {
  // `held`: where STOP waits for the end of a one-key or one-line wait, the screen recorded
  // after the press and before that key must still be the waiting one.
  struct Case {
    std::string name, script;
    int held_row = 0, held_column = 0;
    std::string held_text = {};
  };
  const std::string play = ToStageOne();
  const std::vector<Case> cases = {
      {"introduction", "stop\n"},
      {"introduction after other keys", "key KP1 KP2\nidle 10\nstop\n"},
      {"title waiting for Space", "key Space\nstop\nidle 5\n" + Snap("held") + "key KP1\n", 22, 22,
       "HIT SPACE KEY"},
      {"board size being typed", ThroughTitle() + "type 4\nstop\n" + Snap("held") + "key Return\n",
       4, 37, "(4or6or8)? 4"},
      {"difficulty being typed",
       ThroughTitle() + Answer("4") + "type Y\ntype 2\nstop\n" + Snap("held") + "key Return\n", 5,
       35, "(1-2-3-4-5)? 2"},
      {"board size confirmation", ThroughTitle() + Answer("4") + "stop\n"},
      {"cursor mode", play + "stop\n"},
      {"cursor mode after moves", play + "key KP6 KP2\nidle 20\nstop\n"},
      {"direction mode", play + "key KP6\nkey Space\nstop\n"},
      {"help", play + "key Escape\nstop\nidle 5\n" + Snap("held") + "key KP6\n", 2, 27,
       "[HELP]キー操作解説"},
      {"give-up replay", play + "type H\nstop\n"},
      {"give-up replay after a step", play + "type H\nkey Space\nidle 3\nstop\n"},
      {"completion flash", play + SolveStageOne() + "idle 30\nstop\n"},
      {"give-up end wait",
       play + "type H\nkey Space Space\nstop\nidle 5\n" + Snap("held") + "key KP1\n", 5, 33,
       "END  ....HIT RETURN KEY"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("STOP during the " + c.name);
    const GameRun run = RunGame(c.script);
    ExpectForcedQuit(run);
    if (c.held_row != 0) {
      const Screen held = run.Snapshot("held");
      EXPECT_EQ(held.ColumnOf(c.held_row, c.held_text), c.held_column) << held.Row(c.held_row);
    }
  }
}

}  // namespace
}  // namespace morbane::e2e

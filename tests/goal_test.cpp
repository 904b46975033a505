// The completion test: any difference inside the active square means not solved.
#include "puzzle/goal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "puzzle/board.h"
#include "puzzle/stage.h"

namespace morbane {
namespace {

// The solved outcome hands over to the stage end, which needs the running game; the end-to-end
// tests cover it. Here every board differs from the goal somewhere in the active square, so the
// test must return; were it to hand over, the stage end would throw for want of a console.
TEST(TestGoal, ReturnsWhenOneActiveSquareDiffers) {
  for (int size : {4, 6, 8}) {
    G = GameState{};
    BuildStage(983, size, 3);
    // Board = Goal inside the active square, 2 outside it: the one pattern that is solved.
    for (int x = G.Margin; x <= 7 - G.Margin; ++x)
      for (int y = G.Margin; y <= 7 - G.Margin; ++y) G.Board[x][y] = G.Goal[x][y];
    const GameState solved = G;

    // Each square of the active square in turn, the corners included, holds the wrong state.
    for (int x = G.Margin; x <= 7 - G.Margin; ++x) {
      for (int y = G.Margin; y <= 7 - G.Margin; ++y) {
        SCOPED_TRACE(std::to_string(size) + ": " + std::to_string(x) + "," + std::to_string(y));
        G.Board[x][y] = G.Goal[x][y] == kStone ? kEmpty : kStone;
        const GameState before = G;
        EXPECT_NO_THROW(TestGoal());
        EXPECT_TRUE(std::equal(&G.Board[0][0], &G.Board[0][0] + 81, &before.Board[0][0]));
        EXPECT_TRUE(std::equal(&G.Goal[0][0], &G.Goal[0][0] + 81, &before.Goal[0][0]));
        EXPECT_EQ(G.CellX, before.CellX);
        EXPECT_EQ(G.CellY, before.CellY);
        EXPECT_EQ(G.CursorX, before.CursorX);
        EXPECT_EQ(G.CursorY, before.CursorY);
        G.Board[x][y] = solved.Board[x][y];
      }
    }
  }
}

}  // namespace
}  // namespace morbane

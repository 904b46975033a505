// The roll: what it does to the board, the square it leaves in CellX/CellY, and undoing it.
#include "puzzle/roll.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "puzzle/board.h"
#include "puzzle/stage.h"

namespace morbane {
namespace {

int StoneCount() {
  int count = 0;
  for (int x = 0; x <= 8; ++x)
    for (int y = 0; y <= 8; ++y) count += G.Board[x][y] == kStone;
  return count;
}

struct RollCase {
  const char* name;
  int size;
  int x, y, dx, dy;
  bool over_stone;  // the middle square holds a stone before the roll
};

// Runs with DrawFlag 0 and no console: a call of the cell drawing would throw, since there is
// nothing to draw on.
TEST(RollStone, MovesTheStoneAndTogglesTheMiddleSquare) {
  const RollCase cases[] = {
      {"diagonal over a stone", 8, 2, 2, 1, 1, true},
      {"diagonal over an empty square", 8, 2, 2, 1, 1, false},
      {"up-left across the small board", 4, 5, 5, -1, -1, true},
      {"straight right from the left edge", 4, 2, 3, 1, 0, false},
      {"straight up on the middle board", 6, 3, 6, 0, -1, true},
      {"along the last column downwards", 8, 7, 0, 0, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    G = GameState{};
    G.BoardSize = c.size;
    G.Margin = MarginOf(c.size);
    MarkOutsideSquares();
    // Other stones around, which the roll must leave alone.
    for (int x = G.Margin; x <= 7 - G.Margin; ++x)
      for (int y = G.Margin; y <= 7 - G.Margin; ++y) G.Board[x][y] = (x + 2 * y) % 3 == 0;
    G.Board[c.x][c.y] = kStone;
    G.Board[c.x + c.dx][c.y + c.dy] = c.over_stone ? kStone : kEmpty;
    G.Board[c.x + 2 * c.dx][c.y + 2 * c.dy] = kEmpty;
    std::int8_t expected[9][9];
    std::copy(&G.Board[0][0], &G.Board[0][0] + 81, &expected[0][0]);
    expected[c.x][c.y] = kEmpty;
    expected[c.x + c.dx][c.y + c.dy] = c.over_stone ? kEmpty : kStone;
    expected[c.x + 2 * c.dx][c.y + 2 * c.dy] = kStone;
    std::int8_t before[9][9];
    std::copy(&G.Board[0][0], &G.Board[0][0] + 81, &before[0][0]);
    const int stones = StoneCount();

    G.CursorX = c.x;
    G.CursorY = c.y;
    G.DirX = c.dx;
    G.DirY = c.dy;
    G.DrawFlag = 0;
    EXPECT_NO_THROW(RollStone());

    EXPECT_TRUE(std::equal(&G.Board[0][0], &G.Board[0][0] + 81, &expected[0][0]));
    EXPECT_EQ(StoneCount(), stones + (c.over_stone ? -1 : 1));
    EXPECT_EQ(G.CellX, c.x);
    EXPECT_EQ(G.CellY, c.y);
    EXPECT_EQ(G.CursorX, c.x);
    EXPECT_EQ(G.CursorY, c.y);
    EXPECT_EQ(G.DirX, c.dx);
    EXPECT_EQ(G.DirY, c.dy);
    EXPECT_EQ(G.DrawFlag, 0);

    // The roll back from the target, over the same middle square, restores the board.
    G.CursorX = c.x + 2 * c.dx;
    G.CursorY = c.y + 2 * c.dy;
    G.DirX = -c.dx;
    G.DirY = -c.dy;
    EXPECT_NO_THROW(RollStone());
    EXPECT_TRUE(std::equal(&G.Board[0][0], &G.Board[0][0] + 81, &before[0][0]));
    EXPECT_EQ(G.CellX, c.x + 2 * c.dx);
    EXPECT_EQ(G.CellY, c.y + 2 * c.dy);
  }
}

}  // namespace
}  // namespace morbane

// Stage setup: the outside squares, the goal's stone drops, the recorded scramble, the start.
#include "puzzle/stage.h"

#include <cmath>

#include "puzzle/board.h"
#include "puzzle/roll.h"
#include "screen/stones.h"

namespace morbane {

namespace {

// Safety net for one search of the scramble: far above the longest search of any stage (1309
// attempts, over board sizes 4, 6, 8, difficulties 1 to 5 and stage numbers 0 to 32767).
constexpr long kMaxAttempts = 100000;

// A draw of n values: the next random number times n in single precision, then its whole part.
// The product is rounded to single precision as the game does: for n = 6 or 36 a few random
// numbers land on the next whole number that way (no seed has been seen to draw one).
int RandomBelow(int n) {
  const float r = G.Rng.Random(1.0f);
  const float p = r * static_cast<float>(n);
  return static_cast<int>(std::floor(p));
}

// Whether any stone of the active square can roll somewhere. Draws no random number.
bool AnyRollLeft() {
  const int last = 7 - G.Margin;
  for (int x = G.Margin; x <= last; ++x) {
    for (int y = G.Margin; y <= last; ++y) {
      if (G.Board[x][y] != kStone) continue;
      for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
          const int tx = x + 2 * dx;
          const int ty = y + 2 * dy;
          if (InActiveSquare(tx, ty) && G.Board[tx][ty] == kEmpty) return true;
        }
      }
    }
  }
  return false;
}

// One search for scrambling roll k: draws squares and directions until one is a legal roll,
// then makes it. Every attempt overwrites entry k of the roll record. False when the search
// gives up after kMaxAttempts attempts; entry k is then cleared again.
bool FindAndMakeRoll(int k) {
  for (long attempt = 0; attempt < kMaxAttempts; ++attempt) {
    G.CursorX = RandomBelow(G.BoardSize) + G.Margin;
    G.RollX[k] = G.CursorX;
    G.CursorY = RandomBelow(G.BoardSize) + G.Margin;
    G.RollY[k] = G.CursorY;
    if (G.Board[G.CursorX][G.CursorY] != kStone) continue;
    G.DirX = RandomBelow(3) - 1;
    G.RollDX[k] = G.DirX;
    G.DirY = RandomBelow(3) - 1;
    G.RollDY[k] = G.DirY;
    G.CellX = G.CursorX + 2 * G.DirX;
    G.CellY = G.CursorY + 2 * G.DirY;
    if (!InActiveSquare(G.CellX, G.CellY)) continue;
    if (G.Board[G.CellX][G.CellY] != kEmpty) continue;
    if (G.DirX == 0 && G.DirY == 0) continue;
    G.DrawFlag = 0;
    RollStone();
    return true;
  }
  G.RollX[k] = G.RollY[k] = G.RollDX[k] = G.RollDY[k] = 0;
  return false;
}

}  // namespace

void MarkOutsideSquares() {
  for (int x = 0; x <= 7; ++x) {
    for (int y = 0; y <= 7; ++y) {
      if (!InActiveSquare(x, y)) G.Board[x][y] = kOutside;
    }
  }
}

void MakeStage() {
  G.StoneDrops = static_cast<float>(RandomBelow(G.BoardSize * G.BoardSize) + 1);
  for (int drop = 1; static_cast<float>(drop) <= G.StoneDrops; ++drop) {
    const int x = RandomBelow(G.BoardSize) + G.Margin;
    const int y = RandomBelow(G.BoardSize) + G.Margin;
    G.Board[x][y] = kStone;
    G.Goal[x][y] = kStone;
  }

  // A fractional difficulty gives a fractional count (2.5 gives 12.5, so 12 rolls).
  G.RollCount = 2.0f * (G.Difficulty * G.Difficulty);
  for (int k = 1; static_cast<float>(k) <= G.RollCount; ++k) {
    // The search redraws until it hits a legal roll, so a position where no stone can roll
    // (ten 4 x 4 stage numbers drop their goal into one) would make it draw for ever. The
    // scramble ends there instead, with the rolls made so far; the test draws nothing, so every
    // other stage is unchanged. The attempt limit is only a safety net and ends it the same way.
    if (!AnyRollLeft() || !FindAndMakeRoll(k)) {
      G.RollCount = static_cast<float>(k - 1);
      break;
    }
  }

  for (int x = 0; x <= 7; ++x) {
    for (int y = 0; y <= 7; ++y) G.StartBoard[x][y] = G.Board[x][y];
  }
}

void ShowStartPosition() {
  // Column by column from the left, each column from the top.
  const int last = 7 - G.Margin;
  for (int x = G.Margin; x <= last; ++x) {
    for (int y = G.Margin; y <= last; ++y) {
      G.Board[x][y] = G.StartBoard[x][y];
      G.CellX = x;
      G.CellY = y;
      DrawCell();
    }
  }
}

void BuildStage(float number, int board_size, float difficulty) {
  G.BoardSize = board_size;
  G.Margin = MarginOf(board_size);
  G.Difficulty = difficulty;
  G.StageNumber = number;
  G.Rng.Random(-1);
  G.Rng.SeedRandom(static_cast<double>(number));
  MarkOutsideSquares();
  MakeStage();
}

}  // namespace morbane

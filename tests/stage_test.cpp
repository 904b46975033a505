// Stage generation: the worked stage, difficulties, invariants, golden stages, shortened scrambles.
#include "puzzle/stage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "puzzle/board.h"
#include "tests/roll_rule.h"
#include "tests/stage_fixture.h"

namespace morbane {
namespace {

using Square = std::pair<int, int>;
using Roll = std::vector<int>;  // x, y, dx, dy

// Builds a stage with the game's one stage builder, from a zeroed state.
void BuildStageOf(int size, float difficulty, double stage) {
  // The reset matters between builds: CheckStageInvariants expects zeros in the roll entries the
  // scramble did not use, so rolls left by a longer earlier stage would fail it.
  G = GameState{};
  BuildStage(static_cast<float>(stage), size, difficulty);
}

// Reads the margin of the stage now in G, so it answers for the last size built or set, not for a
// size of the caller's choice.
bool Active(int x, int y) {
  return oracle::Active(G.Margin, x, y);
}

// The stones of a board array, column by column.
std::vector<Square> Stones(const std::int8_t (&board)[9][9]) {
  std::vector<Square> stones;
  // The scan takes in row and column 8, outside the 8 x 8 squares, so a stray stone there shows up
  // too. The expected lists in the tests must keep this order, by x and then by y.
  for (int x = 0; x <= 8; ++x)
    for (int y = 0; y <= 8; ++y)
      if (board[x][y] == kStone) stones.emplace_back(x, y);
  return stones;
}

// The record is counted from 1; entry 0 holds no roll. `count` must stay below kRollRecordSize.
std::vector<Roll> Rolls(int count) {
  std::vector<Roll> rolls;
  for (int k = 1; k <= count; ++k)
    rolls.push_back({G.RollX[k], G.RollY[k], G.RollDX[k], G.RollDY[k]});
  return rolls;
}

// RollCount can be fractional: 12.5 means 12 rolls made.
int RollsMade() {
  return static_cast<int>(std::floor(G.RollCount));
}

bool LegalRoll(const std::int8_t (&board)[9][9], int x, int y, int dx, int dy) {
  return oracle::Legal(board, G.Margin, x, y, dx, dy);
}

void ApplyRoll(std::int8_t (&board)[9][9], int x, int y, int dx, int dy) {
  oracle::Roll(board, x, y, dx, dy);
}

bool AnyLegalRoll(const std::int8_t (&board)[9][9]) {
  return oracle::AnyLegal(board, G.Margin);
}

// Every property a generated stage must have; the stage is named in each failure.
void CheckStageInvariants(const std::string& name) {
  SCOPED_TRACE(name);
  const int n = G.BoardSize;
  EXPECT_GE(G.StoneDrops, 1.0f);
  EXPECT_LE(G.StoneDrops, static_cast<float>(n * n));
  // Fewer stones than drops is allowed: the worked stage has 6 drops and 5 stones.
  EXPECT_LE(Stones(G.Goal).size(), static_cast<std::size_t>(G.StoneDrops));
  EXPECT_FALSE(Stones(G.Goal).empty());
  for (int x = 0; x <= 7; ++x) {
    for (int y = 0; y <= 7; ++y) {
      if (Active(x, y)) {
        EXPECT_LE(G.Board[x][y], kStone) << x << "," << y;
        EXPECT_LE(G.Goal[x][y], kStone) << x << "," << y;
        EXPECT_GE(G.Board[x][y], kEmpty) << x << "," << y;
        EXPECT_GE(G.Goal[x][y], kEmpty) << x << "," << y;
      } else {
        // The two boards differ outside the active square: Board marks those squares kOutside,
        // while Goal leaves them kEmpty. The replay below has to allow for that.
        EXPECT_EQ(G.Board[x][y], kOutside) << x << "," << y;
        EXPECT_EQ(G.Goal[x][y], kEmpty) << x << "," << y;
      }
      EXPECT_EQ(G.StartBoard[x][y], G.Board[x][y]) << x << "," << y;
    }
  }
  const int made = RollsMade();
  // Entry 0 and those past the last roll made must still be blank.
  for (int k = 0; k < kRollRecordSize; ++k) {
    if (k >= 1 && k <= made) continue;
    EXPECT_EQ(G.RollX[k], 0) << "entry " << k;
    EXPECT_EQ(G.RollY[k], 0) << "entry " << k;
    EXPECT_EQ(G.RollDX[k], 0) << "entry " << k;
    EXPECT_EQ(G.RollDY[k], 0) << "entry " << k;
  }

  // Forward from the goal every recorded roll is legal and the rolls end on the start position.
  std::int8_t board[9][9];
  // All 81 cells of the 9 x 9 array are copied, so the replay leaves G untouched. The outside
  // squares are then marked by hand, as Goal lacks the marks and the comparison with StartBoard,
  // which has them, would otherwise fail.
  std::copy(&G.Goal[0][0], &G.Goal[0][0] + 81, &board[0][0]);
  for (int x = 0; x <= 7; ++x)
    for (int y = 0; y <= 7; ++y)
      if (!Active(x, y)) board[x][y] = kOutside;
  for (int k = 1; k <= made; ++k) {
    // A failed ASSERT leaves only this function, not the test that called it; a caller that wants
    // to stop must ask HasFatalFailure.
    ASSERT_TRUE(LegalRoll(board, G.RollX[k], G.RollY[k], G.RollDX[k], G.RollDY[k])) << "roll " << k;
    ApplyRoll(board, G.RollX[k], G.RollY[k], G.RollDX[k], G.RollDY[k]);
  }
  for (int x = 0; x <= 7; ++x)
    for (int y = 0; y <= 7; ++y) ASSERT_EQ(board[x][y], G.StartBoard[x][y]) << x << "," << y;

  // Undoing them from the start position, last first, gives the goal back.
  for (int k = made; k >= 1; --k) {
    // A roll ends two squares on, so its undoing starts there and goes the opposite way. The
    // worked stage's roll from (5,2) by (-1,1) ends on (3,4); the undo starts at (3,4) and goes by
    // (1,-1), back to (5,2).
    const int x = G.RollX[k] + 2 * G.RollDX[k], y = G.RollY[k] + 2 * G.RollDY[k];
    ASSERT_TRUE(LegalRoll(board, x, y, -G.RollDX[k], -G.RollDY[k])) << "undo " << k;
    ApplyRoll(board, x, y, -G.RollDX[k], -G.RollDY[k]);
  }
  for (int x = 0; x <= 7; ++x) {
    for (int y = 0; y <= 7; ++y) {
      // Outside squares are left out here because the copy holds kOutside where Goal holds kEmpty.
      if (Active(x, y)) {
        EXPECT_EQ(board[x][y], G.Goal[x][y]) << x << "," << y;
      }
    }
  }
}

TEST(MarkOutsideSquares, MarksOnlyOutsideTheActiveSquare) {
  for (int size : {4, 6, 8}) {
    SCOPED_TRACE(size);
    G = GameState{};
    G.BoardSize = size;
    // No stage is built here, so the margin is set by hand; both the loops below and Active depend
    // on it. On the 4 x 4 board the active square runs from 2 to 5.
    G.Margin = MarginOf(size);
    // Stones already in the active square must survive: the active square is not written.
    for (int x = G.Margin; x <= 7 - G.Margin; ++x)
      for (int y = G.Margin; y <= 7 - G.Margin; ++y) G.Board[x][y] = kStone;
    MarkOutsideSquares();
    int outside = 0;
    for (int x = 0; x <= 7; ++x) {
      for (int y = 0; y <= 7; ++y) {
        EXPECT_EQ(G.Board[x][y], Active(x, y) ? kStone : kOutside) << x << "," << y;
        outside += G.Board[x][y] == kOutside;
      }
    }
    // That is 48 squares for size 4, 28 for size 6 and none for size 8.
    EXPECT_EQ(outside, 64 - size * size);
    // The ninth row and column are not part of the marking and stay empty.
    for (int i = 0; i <= 8; ++i) {
      EXPECT_EQ(G.Board[8][i], kEmpty);
      EXPECT_EQ(G.Board[i][8], kEmpty);
    }
  }
}

TEST(MakeStage, WorkedStageOneOnTheSmallBoard) {
  BuildStageOf(4, 1.0f, 1);
  EXPECT_EQ(G.StoneDrops, 6.0f);
  EXPECT_EQ(Stones(G.Goal), (std::vector<Square>{{2, 4}, {3, 2}, {4, 3}, {5, 2}, {5, 5}}));
  EXPECT_EQ(G.RollCount, 2.0f);
  // The first roll moves (5,2) to (3,4) and clears the stone it passes at (4,3); the second moves
  // (5,5) to (3,3) and leaves a stone on the empty (4,4) it passes. That turns the goal above into
  // the start below.
  EXPECT_EQ(Rolls(2), (std::vector<Roll>{{5, 2, -1, 1}, {5, 5, -1, -1}}));
  EXPECT_EQ(Stones(G.StartBoard), (std::vector<Square>{{2, 4}, {3, 2}, {3, 3}, {3, 4}, {4, 4}}));
  EXPECT_EQ(Stones(G.Board), Stones(G.StartBoard));
  EXPECT_EQ(G.DrawFlag, 0);
  CheckStageInvariants("4-1-1");

  BuildStageOf(4, 2.0f, 1);
  EXPECT_EQ(Stones(G.Goal), (std::vector<Square>{{2, 4}, {3, 2}, {4, 3}, {5, 2}, {5, 5}}));
  EXPECT_EQ(G.RollCount, 8.0f);
  const auto rolls = Rolls(8);
  EXPECT_EQ(std::vector<Roll>(rolls.begin(), rolls.begin() + 2),
            (std::vector<Roll>{{5, 2, -1, 1}, {5, 5, -1, -1}}));
  CheckStageInvariants("4-1-2");
}

// One stage number and board size give one goal at every difficulty, and the rolls of a lower
// difficulty begin the scramble of every higher one.
TEST(MakeStage, DifficultyChangesOnlyTheLengthOfTheScramble) {
  for (int size : {4, 6, 8}) {
    for (double stage : {0.0, 2.0, 983.0, 16387.0, 32767.0}) {
      const std::string name = std::to_string(size) + "/" + std::to_string(int(stage));
      SCOPED_TRACE(name);
      // The longest scramble is built first, as the one the shorter ones are compared with. Its
      // goal and rolls are copied out because the next build overwrites G.
      BuildStageOf(size, 5.0f, stage);
      ASSERT_EQ(G.RollCount, 50.0f);
      const auto goal = Stones(G.Goal);
      const auto full = Rolls(50);
      for (int difficulty = 1; difficulty <= 4; ++difficulty) {
        BuildStageOf(size, static_cast<float>(difficulty), stage);
        // The counts are 2, 8, 18 and 32, and 50 at difficulty 5.
        const int count = 2 * difficulty * difficulty;
        EXPECT_EQ(G.RollCount, static_cast<float>(count)) << difficulty;
        EXPECT_EQ(Stones(G.Goal), goal) << difficulty;
        EXPECT_EQ(Rolls(count), std::vector<Roll>(full.begin(), full.begin() + count))
            << difficulty;
        CheckStageInvariants(name + "/" + std::to_string(difficulty));
      }
    }
  }
}

TEST(MakeStage, FractionalDifficultyRollsTheWholePartOfItsCount) {
  BuildStageOf(6, 3.0f, 983);
  const auto longer = Rolls(18);
  BuildStageOf(6, 2.5f, 983);
  // 2 x 2.5 x 2.5 is 12.5. The count keeps its fraction, but 12 rolls are made and entry 13 stays
  // blank.
  EXPECT_EQ(G.RollCount, 12.5f);
  EXPECT_EQ(Rolls(12), std::vector<Roll>(longer.begin(), longer.begin() + 12));
  EXPECT_EQ(G.RollDX[13], 0);
  EXPECT_EQ(G.RollDY[13], 0);
  CheckStageInvariants("983-6-2.5");
}

TEST(MakeStage, InvariantsHoldOverManyStages) {
  for (int size : {4, 6, 8}) {
    for (float difficulty : {1.0f, 3.0f, 5.0f}) {
      for (int stage = 0; stage < 300; ++stage) {
        BuildStageOf(size, difficulty, stage);
        CheckStageInvariants(std::to_string(stage) + "-" + std::to_string(size) + "-" +
                             std::to_string(int(difficulty)));
        // Stops at the first stage whose replay breaks, rather than repeating the failure over up
        // to 2,700 builds.
        if (HasFatalFailure()) return;
      }
    }
  }
}

using Golden = StageFile;

std::vector<std::string> Rows(const std::int8_t (&board)[9][9]) {
  std::vector<std::string> rows;
  // Boards are indexed by x first, so the outer loop runs over y to give text rows from the top.
  // Goal's rows show '.' outside the active square, StartBoard's show '#'.
  for (int y = 0; y <= 7; ++y) {
    std::string row;
    for (int x = 0; x <= 7; ++x)
      row += board[x][y] == kStone ? 'o' : board[x][y] == kOutside ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

struct GoldenCase {
  int size;
  int stage;
  int difficulty;
};

TEST(MakeStage, GoldenStagesStayTheSame) {
  const GoldenCase cases[] = {{4, 1, 1},
                              {4, 1, 3},
                              {6, 983, 3},
                              {8, 100, 2},
                              {8, 32767, 5},
                              {6, 0, 5},
                              {4, 2, 4},
                              // two small-board stages whose goal leaves no stone a roll
                              {4, 521, 1},
                              {4, 15976, 5}};
  for (const auto& c : cases) {
    // This is also the name ReadStageFile looks up, so the size must come first; the labels of
    // other tests put the stage number first.
    const std::string name =
        std::to_string(c.size) + "-" + std::to_string(c.stage) + "-" + std::to_string(c.difficulty);
    SCOPED_TRACE(name);
    const Golden golden = ReadStageFile(name);
    BuildStageOf(c.size, static_cast<float>(c.difficulty), c.stage);
    EXPECT_EQ(G.StoneDrops, golden.stone_drops);
    EXPECT_EQ(G.RollCount, golden.roll_count);
    EXPECT_EQ(Rows(G.Goal), golden.goal);
    EXPECT_EQ(Rows(G.StartBoard), golden.start);
    EXPECT_EQ(Rolls(RollsMade()), golden.rolls);
    CheckStageInvariants(name);
  }
}

// These small-board goals leave no stone a roll, so the first search would never end: the
// scramble stops with no roll made and the player starts on the goal itself.
TEST(MakeStage, GoalWithoutAnyRollEndsTheScrambleAtOnce) {
  for (int stage : {521, 5415, 6804, 9369, 15976, 23431, 24825, 25715, 29090, 29104}) {
    for (float difficulty : {1.0f, 2.5f, 5.0f}) {
      const std::string name = std::to_string(stage) + "-4-" + std::to_string(difficulty);
      SCOPED_TRACE(name);
      BuildStageOf(4, difficulty, stage);
      EXPECT_FALSE(AnyLegalRoll(G.Goal));
      // The count falls to 0 at each difficulty, in place of the usual 2, 12.5 or 50, so the
      // invariants check then expects a wholly blank record.
      EXPECT_EQ(G.RollCount, 0.0f);
      EXPECT_EQ(Stones(G.StartBoard), Stones(G.Goal));
      CheckStageInvariants(name);
    }
  }
}

}  // namespace
}  // namespace morbane

// Builds every stage; prints the time per stage, the longest roll search, the shortened scrambles.
//
// Stage numbers 0..32767, board sizes 4, 6, 8, difficulties 1..5. Exits 1 when a record does not
// solve its stage, or when the attempt limit ended a search while a roll was left.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "console/random.h"
#include "puzzle/board.h"
#include "puzzle/stage.h"
#include "tests/roll_rule.h"

namespace {

using morbane::G;
using morbane::kEmpty;
using morbane::kStone;

constexpr int kStageCount = 32768;

bool Active(int x, int y) {
  return morbane::oracle::Active(G.Margin, x, y);
}

bool AnyRoll(const std::int8_t (&board)[9][9]) {
  return morbane::oracle::AnyLegal(board, G.Margin);
}

// Undoes the recorded rolls, last first, from the start position; true when each undo is a
// legal roll and the result is the goal over the active square.
bool UndoGivesGoal() {
  std::int8_t board[9][9];
  std::copy(&G.StartBoard[0][0], &G.StartBoard[0][0] + 81, &board[0][0]);
  const int rolls = static_cast<int>(std::floor(G.RollCount));
  for (int k = rolls; k >= 1; --k) {
    const int x = G.RollX[k] + 2 * G.RollDX[k];
    const int y = G.RollY[k] + 2 * G.RollDY[k];
    const int dx = -G.RollDX[k], dy = -G.RollDY[k];
    if (!morbane::oracle::Legal(board, G.Margin, x, y, dx, dy)) return false;
    morbane::oracle::Roll(board, x, y, dx, dy);
  }
  for (int x = 0; x <= 7; ++x)
    for (int y = 0; y <= 7; ++y)
      if (Active(x, y) && board[x][y] != G.Goal[x][y]) return false;
  return true;
}

// Walks the stage's draws again from the seed to count the attempts of each search that was
// made (the generator keeps no count). Returns the longest, or -1 when a recorded roll is not
// the first legal roll drawn.
long LongestSearch(double stage) {
  morbane::RandomGenerator rng;
  rng.Random(-1.0f);
  rng.SeedRandom(stage);
  auto draw = [&rng](int n) {
    return static_cast<int>(std::floor(rng.Random(1.0f) * static_cast<float>(n)));
  };
  const int n = G.BoardSize;
  draw(n * n);
  for (int i = 0; i < 2 * static_cast<int>(G.StoneDrops); ++i) draw(n);
  std::int8_t board[9][9];
  for (int x = 0; x <= 8; ++x)
    for (int y = 0; y <= 8; ++y) board[x][y] = Active(x, y) ? G.Goal[x][y] : morbane::kOutside;
  long longest = 0;
  const int rolls = static_cast<int>(std::floor(G.RollCount));
  for (int k = 1; k <= rolls; ++k) {
    long attempts = 0;
    int x, y, dx, dy;
    do {
      ++attempts;
      x = draw(n) + G.Margin;
      y = draw(n) + G.Margin;
      if (board[x][y] != kStone) continue;
      dx = draw(3) - 1;
      dy = draw(3) - 1;
      if (morbane::oracle::Legal(board, G.Margin, x, y, dx, dy)) break;
    } while (true);
    if (x != G.RollX[k] || y != G.RollY[k] || dx != G.RollDX[k] || dy != G.RollDY[k]) return -1;
    morbane::oracle::Roll(board, x, y, dx, dy);
    longest = std::max(longest, attempts);
  }
  return longest;
}

}  // namespace

int main() {
  int failures = 0;
  long longest_overall = 0;
  double total_seconds = 0;
  long total_stages = 0;
  std::printf("size diff  us/stage  longest search  no-roll endings  limit endings\n");
  for (int size : {4, 6, 8}) {
    for (int difficulty = 1; difficulty <= 5; ++difficulty) {
      double seconds = 0;
      long longest = 0;
      std::vector<std::pair<int, int>> no_roll;  // stage number, rolls made
      std::vector<int> limit;
      for (int stage = 0; stage < kStageCount; ++stage) {
        G = morbane::GameState{};
        G.BoardSize = size;
        G.Margin = morbane::MarginOf(size);
        G.Difficulty = static_cast<float>(difficulty);
        G.Rng.Random(-1.0f);
        G.Rng.SeedRandom(static_cast<double>(stage));
        morbane::MarkOutsideSquares();
        const auto start = std::chrono::steady_clock::now();
        morbane::MakeStage();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

        if (!UndoGivesGoal()) {
          std::printf("stage %d-%d-%d: undoing the record does not give the goal\n", stage, size,
                      difficulty);
          ++failures;
        }
        const long search = LongestSearch(stage);
        if (search < 0) {
          std::printf("stage %d-%d-%d: a recorded roll is not the one drawn\n", stage, size,
                      difficulty);
          ++failures;
        }
        longest = std::max(longest, search);
        if (G.RollCount < static_cast<float>(2 * difficulty * difficulty)) {
          if (AnyRoll(G.StartBoard)) {
            limit.push_back(stage);
          } else {
            no_roll.emplace_back(stage, static_cast<int>(G.RollCount));
          }
        }
      }
      std::printf("%4d %4d  %8.3f  %14ld  %15zu  %13zu\n", size, difficulty,
                  seconds / kStageCount * 1e6, longest, no_roll.size(), limit.size());
      for (auto [stage, rolls] : no_roll) {
        std::printf("    no-roll ending: stage %d, %d of %d rolls made\n", stage, rolls,
                    2 * difficulty * difficulty);
      }
      // The attempt limit must never end a stage that still has a roll.
      for (int stage : limit) std::printf("    limit ending: stage %d\n", stage);
      failures += static_cast<int>(limit.size());
      longest_overall = std::max(longest_overall, longest);
      total_seconds += seconds;
      total_stages += kStageCount;
    }
  }
  std::printf("all: %.3f us per stage, longest search %ld attempts, %d failures\n",
              total_seconds / static_cast<double>(total_stages) * 1e6, longest_overall, failures);
  return failures == 0 ? 0 : 1;
}
